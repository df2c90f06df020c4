/*
 * Passes the game's delay calls on to the host layer.
 */
#include "amigados.h"

#include "ahost.h"

void dos_Delay(int n) { ahost_delay(n); }
