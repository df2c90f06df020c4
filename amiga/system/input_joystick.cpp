/*
 * Samples the host joystick afresh for each reading; the four direction bits, 0 to 15, pick the
 * code from V_joy_code_table, while fire bypasses it.
 */
#include "input.h"
#include "input_internal.h"

#include "var.h"

void fire_port_init() {}

int16_t read_joy()
{
    bool fire;
    return var_get(V_joy_code_table, input_joy_index(&fire));
}

int16_t read_fire()
{
    bool fire;
    input_joy_index(&fire);
    return fire ? 1 : 0;
}

int16_t joy_dir()
{
    const int16_t code = read_joy();
    var_set(V_joy_code, code);
    return code;
}

int16_t joy_fire()
{
    const int16_t fire = read_fire();
    var_set(V_fire_held, fire);
    return fire;
}
