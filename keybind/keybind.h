#pragma once

#include <cstdint>

// Key bindings shared by every game program: the action table, the key-code
// space, the --keys list, and the two questions a host asks.
//
// Key code: bits 0-6 a set-1 make code, 0x100 extended (E0), 0x1000 Shift,
// 0x2000 Ctrl, 0x4000 Alt; 0 is no key.

inline constexpr int KB_ACTIONS = 16;
inline constexpr uint16_t KB_EXTENDED = 0x100;
inline constexpr uint16_t KB_SHIFT = 0x1000;
inline constexpr uint16_t KB_CTRL = 0x2000;
inline constexpr uint16_t KB_ALT = 0x4000;
inline constexpr uint16_t KB_KEY_PART = 0x17F;
inline constexpr uint16_t KB_VALID_BITS = 0x717F;

struct kb_action {
    const char* name;
    uint16_t default_code;
    uint16_t versions;  // 1 DOS programs, 2 Amiga program, 3 both
};

extern const kb_action kb_actions[KB_ACTIONS];

void kb_init(int version);
bool kb_parse(const char* list);
void kb_set_active(bool flag);
bool kb_active();
// Current key code of an action (0 when it has none).
uint16_t kb_code(int action);

// Platform scancodes are USB HID usages, as SDL numbers them.
uint16_t kb_key(int scancode);
// The platform scancode of a key part, 0 when no platform key makes it.
int kb_scancode_of(uint16_t key_part);
// SDL_Keymod bits in, key-code modifier bits out.
uint16_t kb_mods(unsigned modifier_state);
int kb_lookup(uint16_t code, bool* swallow);
bool kb_held(int action);

// kb_held asks this for the platform's keyboard state; the host installs
// it. Until then no key counts as down.
using kb_key_down_fn = bool (*)(int scancode);
void kb_set_key_state(kb_key_down_fn fn);
