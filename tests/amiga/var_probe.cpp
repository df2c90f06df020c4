// Compiled, never run: reading the row VK_PROBE as one value must compile
// exactly when the row is a single value, not a record or a table.
#include "var.h"

#define VK_PROBE_TAG(role) V_##role
#define VK_PROBE_TAG_OF(role) VK_PROBE_TAG(role)

uint32_t var_probe() { return uint32_t(var_get(VK_PROBE_TAG_OF(VK_PROBE))); }
