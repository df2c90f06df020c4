#pragma once

#include "ahost.h"

// The joystick as the Amiga's joystick data register gives it: bit 3 left,
// bit 2 left XOR up, bit 1 right, bit 0 right XOR down. The input server
// and the joystick readings share it.
inline int input_joy_index(bool* fire)
{
    bool up, down, left, right;
    ahost_joystick(&up, &down, &left, &right, fire);
    return (left ? 8 : 0) | (left != up ? 4 : 0) | (right ? 2 : 0) | (right != down ? 1 : 0);
}
