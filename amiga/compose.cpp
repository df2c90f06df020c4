#include "display.h"
bool compose(uint32_t*) { return false; }
