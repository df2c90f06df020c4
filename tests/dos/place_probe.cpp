// Compiled, never run: using the role VK_PROBE must compile exactly when the
// build has a place for it.
#include "place.h"

#define VK_PROBE_TAG(role) P_##role
#define VK_PROBE_TAG_OF(role) VK_PROBE_TAG(role)

uint16_t place_probe() { return uint16_t(img_addr(VK_PROBE_TAG_OF(VK_PROBE))); }
