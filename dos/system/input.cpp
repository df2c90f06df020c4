// Key steps, the menu and wait keys, the hot keys and pause. The joystick
// stands in as a keyboard in the menus: in the mode the game uses, each
// position or button gives its key once, and the centre re-arms it.

#include "input.h"  // input_poll_drive: Ctrl+J tests fire through the drive poll, which takes its hot keys from here
#include "input_internal.h"

#include "host.h"
#include "place.h"
#include "timer.h"

void input_set_mode(uint16_t mode) { img_set(P_input_mode, mode); }

void kbd_flush() { host_kbd_flush(); }

int toupper_c(int c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }

static uint16_t key_result(uint16_t word)
{
    const uint8_t c = uint8_t(word);
    return c != 0 ? c : word;
}

bool input_take_last(uint16_t* word)
{
    uint16_t w = 0;
    bool any = false;
    while (host_kbd_read(&w)) {
        *word = w;
        any = true;
    }
    return any;
}

bool input_joy_sample(uint8_t* dir, int* buttons)
{
    int x = 0, y = 0, b = 0;
    if (!host_joy_read(&x, &y, &b))
        return false;
    uint8_t d = 0;
    if (x < -0x4000)
        d |= JOY_LEFT;
    if (x >= 0x4000)
        d |= JOY_RIGHT;
    if (y < -0x4000)
        d |= JOY_UP;
    if (y > 0x3FFF)
        d |= JOY_DOWN;
    *dir = d;
    *buttons = b & 3;
    return true;
}

uint8_t input_joy_bits(uint8_t dir, int buttons)
{
    return uint8_t(dir | (buttons & 1 ? JOY_BUTTON1 : 0) | (buttons & 2 ? JOY_BUTTON2 : 0));
}

uint8_t joy_read()
{
    if (img_get(P_joystick_on) == 0)
        return 0;
    uint8_t dir = 0;
    int buttons = 0;
    const uint8_t bits = input_joy_sample(&dir, &buttons) ? input_joy_bits(dir, buttons) : 0;
    img_set(P_joy_state, bits);
    return bits;
}

// A joystick key given once: nothing while it equals the last one.
static uint16_t joy_once(uint16_t key)
{
    if (key == img_get(P_last_joy_key))
        return 0;
    img_set(P_last_joy_key, key);
    return key;
}

// The joystick's part of a key step when no word is waiting.
static uint16_t joy_key(bool once)
{
    uint8_t dir = 0;
    int buttons = 0;
    bool pad = false;
    if (img_get(P_joystick_on) != 0) {
        pad = input_joy_sample(&dir, &buttons);
        if (!pad)
            img_set(P_joy_state, 0);
    }
    if (!pad)
        return once ? joy_once(img_get(P_joy_key_table, 0)) : 0;
    img_set(P_joy_state, input_joy_bits(dir, buttons));
    img_set(P_fire_buttons, uint8_t(img_get(P_fire_buttons) | buttons));
    if (once)
        return joy_once(buttons != 0 ? CHAR_ENTER : img_get(P_joy_key_table, dir));
    if (buttons != 0)
        return CHAR_ENTER;
    return dir != 0 ? img_get(P_joy_key_table, dir) : 0;
}

input_key input_key_step()
{
    const uint16_t mode = img_get(P_input_mode);
    uint16_t word = 0;
    if (mode == INPUT_KEYBOARD) {
        if (!host_kbd_read(&word))
            return {};
        return {key_result(word), word, true};
    }
    img_set(P_fire_buttons, uint8_t(host_kbd_shift_flags() & 3));
    if (host_kbd_peek(&word)) {
        const uint16_t key = getkey_kbd_ctrl(&word);
        return {key, word, true};
    }
    return {joy_key(mode == INPUT_JOY_ONCE), 0, false};
}

// A pause taken inside another one (Ctrl+P typed while paused) must not
// let the game run on while the outer one still waits, so the flag goes
// back to what it was rather than to 0.
input_key input_pause()
{
    const uint8_t was = img_get(P_pause_flag);
    img_set(P_pause_flag, 1);
    input_key k = input_key_step();
    while (k.key == 0) {
        host_pump();
        k = input_key_step();
    }
    img_set(P_pause_flag, was);
    return k;
}

bool input_hot_key(uint8_t c)
{
    switch (c) {
    case CHAR_CTRL_J:
        img_set(P_joystick_on, 1);
        if (img_get(P_joystick_checked) == 0) {
            // A fire reading at this moment means no usable joystick (or
            // one held down): keep it off and ask again next time.
            if (input_poll_drive() & DRIVE_FIRE)
                img_set(P_joystick_on, 0);
            else
                img_set(P_joystick_checked, 1);
        }
        return true;
    case CHAR_CTRL_K:
        img_set(P_joystick_on, 0);
        return true;
    case CHAR_CTRL_Q:
        img_set(P_snd_flags, uint8_t(img_get(P_snd_flags) & 3));
        return true;
    case CHAR_CTRL_S:
        img_set(P_snd_flags, uint8_t(img_get(P_snd_flags) | 4));
        if (img_get(P_snd_flags) & 2)
            img_set(P_snd_play, uint8_t(img_get(P_snd_play) | 2));
        return true;
    default:
        return false;
    }
}

uint16_t getkey_kbd_ctrl(uint16_t* word)
{
    if (!input_take_last(word))
        return 0;
    const uint8_t c = uint8_t(*word);
    if (c >= 32 && c <= 127)
        return c;
    if (c == 0)
        return *word;
    if (c >= 128)
        return 0;
    if (c == CHAR_CTRL_P) {
        input_pause();
        return 0;
    }
    return input_hot_key(c) ? 0 : c;
}

uint16_t getkey() { return input_key_step().key; }

uint16_t getkey_wait()
{
    for (;;) {
        const uint16_t k = getkey();
        if (k != 0)
            return k;
        host_pump();
    }
}

uint16_t getkey_until_deadline()
{
    for (;;) {
        const uint16_t k = getkey();
        if (k != 0)
            return k;
        if (ticks_elapsed(img_get(P_deadline_start)) >= img_get(P_deadline_length))
            return 0;
        host_pump();
    }
}

int menu_key()
{
    const uint16_t k = getkey_until_deadline();
    if (k == 0)
        return -1;
    return k == CHAR_ESC ? 1 : k;
}
