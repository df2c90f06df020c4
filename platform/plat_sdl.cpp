#include "plat.h"
#include "plat_box.h"
#include "plat_flag.h"
#include "plat_scale.h"
#include "plat_surface.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

static SDL_Window* window = nullptr;
static SDL_Renderer* renderer = nullptr;
static SDL_Texture* texture = nullptr;
static SDL_AudioStream* audio = nullptr;
static SDL_Gamepad* gamepad = nullptr;
static int logical_w = 0, logical_h = 0;
// Where SDL's only renderer is its software one, the window's surface is
// drawn on directly (plat_surface) and there is no renderer.
static bool direct = false;
// SDL's wait takes an event off the queue; it is kept here until polled.
static SDL_Event waited;
static bool holding = false;
// Where the video driver has no input of its own (dummy, offscreen), SDL's
// wait would wake every millisecond to look for events that never come, so
// such a wait is a plain sleep.
static bool inputless = false;

static uint64_t sdl_now_ns() { return SDL_GetTicksNS(); }
static const char* sdl_error() { return SDL_GetError(); }

static bool sdl_start()
{
    if (!SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMEPAD))
        return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    inputless = driver != nullptr && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
    holding = false;
    return true;
}

static void sdl_stop() { SDL_Quit(); }

static bool queued() { return SDL_HasEvents(SDL_EVENT_FIRST, SDL_EVENT_LAST); }

static bool sdl_wait_event(uint64_t ns)
{
    if (holding)
        return true;
    const uint64_t end = SDL_GetTicksNS() + ns;
    // SDL waits in whole milliseconds; the part below one is slept, so the
    // caller's deadline is met to the nanosecond.
    const uint64_t ms = std::min<uint64_t>(ns / 1000000, INT32_MAX);
    bool asked = false;
    if (!inputless && ms > 0) {
        holding = SDL_WaitEventTimeout(&waited, static_cast<Sint32>(ms));
        if (holding)
            return true;
        asked = true;
    }
    const uint64_t now = SDL_GetTicksNS();
    if (now < end) {
        SDL_DelayNS(end - now);
        asked = false;
    }
    if (!asked)
        SDL_PumpEvents();
    return queued();
}

static bool sdl_usable_area(int* w, int* h)
{
    SDL_Rect area;
    if (!SDL_GetDisplayUsableBounds(SDL_GetPrimaryDisplay(), &area) || area.w < 1 || area.h < 1)
        return false;
    *w = area.w;
    *h = area.h;
    return true;
}

// The flag in the window's title bar and on its taskbar button, at one size
// that the system scales to what it shows. Should SDL not take it, the
// window keeps the system's icon, which is no reason to stop.
static void set_window_icon()
{
    constexpr int size = 64;
    std::vector<uint32_t> flag = plat_flag_draw(size);
    SDL_Surface* icon = SDL_CreateSurfaceFrom(size, size, SDL_PIXELFORMAT_ARGB8888, flag.data(), size * 4);
    if (icon == nullptr)
        return;
    SDL_SetWindowIcon(window, icon);
    SDL_DestroySurface(icon);
}

static bool sdl_open_window(const char* title, int w, int h)
{
    if (!SDL_CreateWindowAndRenderer(title, w, h, SDL_WINDOW_RESIZABLE, &window, &renderer))
        return false;
    set_window_icon();
    const char* name = SDL_GetRendererName(renderer);
    direct = name != nullptr && std::strcmp(name, SDL_SOFTWARE_RENDERER) == 0;
    if (direct) {
        SDL_DestroyRenderer(renderer);
        renderer = nullptr;
        return true;
    }
    // Not every driver can wait for the display; the game paces itself anyway.
    SDL_SetRenderVSync(renderer, 1);
    return true;
}

static void destroy_texture()
{
    if (texture != nullptr)
        SDL_DestroyTexture(texture);
    texture = nullptr;
}

static void sdl_close_window()
{
    plat_surface_release();
    direct = false;
    plat_scale_release();
    destroy_texture();
    if (renderer != nullptr)
        SDL_DestroyRenderer(renderer);
    if (window != nullptr)
        SDL_DestroyWindow(window);
    renderer = nullptr;
    window = nullptr;
}

static bool sdl_set_frame(int w, int h, int lw, int lh)
{
    if (direct && window != nullptr) {
        plat_surface_set_frame(w, h, lw, lh);
        return true;
    }
    if (renderer == nullptr)
        return false;
    SDL_SetRenderLogicalPresentation(renderer, lw, lh, SDL_LOGICAL_PRESENTATION_LETTERBOX);
    logical_w = lw;
    logical_h = lh;
    destroy_texture();
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (texture == nullptr)
        return false;
    plat_scale_prepare(texture);
    return true;
}

static void sdl_present(const uint32_t* pixels, const uint8_t* changed_rows)
{
    if (direct) {
        plat_surface_present(window, pixels, changed_rows);
        return;
    }
    if (texture == nullptr)
        return;
    SDL_UpdateTexture(texture, nullptr, pixels, texture->w * 4);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_FRect dst = {0, 0, static_cast<float>(logical_w), static_cast<float>(logical_h)};
    plat_scale_draw(renderer, texture, &dst);
    SDL_RenderPresent(renderer);
}

static void sdl_toggle_fullscreen()
{
    if (window != nullptr)
        SDL_SetWindowFullscreen(window, (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) == 0);
}

static bool key_event(const SDL_KeyboardEvent& key, plat_event* ev)
{
    ev->kind = key.down ? PLAT_EV_KEY_DOWN : PLAT_EV_KEY_UP;
    ev->scancode = key.scancode;
    ev->mods = key.mod;
    ev->repeat = key.repeat;
    return true;
}

static bool translate(const SDL_Event& e, plat_event* ev)
{
    *ev = {};
    switch (e.type) {
    case SDL_EVENT_QUIT:
        ev->kind = PLAT_EV_QUIT;
        return true;
    case SDL_EVENT_KEY_DOWN:
    case SDL_EVENT_KEY_UP:
        return key_event(e.key, ev);
    case SDL_EVENT_WINDOW_EXPOSED:
    case SDL_EVENT_WINDOW_PIXEL_SIZE_CHANGED:
    case SDL_EVENT_WINDOW_ENTER_FULLSCREEN:
    case SDL_EVENT_WINDOW_LEAVE_FULLSCREEN:
        ev->kind = PLAT_EV_WINDOW_CHANGED;
        return true;
    case SDL_EVENT_GAMEPAD_ADDED:
    case SDL_EVENT_GAMEPAD_REMOVED:
        ev->kind = e.type == SDL_EVENT_GAMEPAD_ADDED ? PLAT_EV_GAMEPAD_ADDED : PLAT_EV_GAMEPAD_REMOVED;
        ev->pad_id = e.gdevice.which;
        return true;
    default:
        return false;
    }
}

static bool sdl_poll_event(plat_event* ev)
{
    SDL_Event e;
    for (;;) {
        if (holding) {
            e = waited;
            holding = false;
        } else if (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_EVENT_FIRST, SDL_EVENT_LAST) < 1) {
            return false;
        }
        if (!translate(e, ev))
            continue;
        if (direct && ev->kind == PLAT_EV_WINDOW_CHANGED)
            plat_surface_redraw();
        return true;
    }
}

static_assert(PLAT_SCANCODES == SDL_SCANCODE_COUNT);

static bool sdl_key_down(int scancode)
{
    int n = 0;
    const bool* state = SDL_GetKeyboardState(&n);
    return state != nullptr && scancode > 0 && scancode < n && state[scancode];
}

static unsigned sdl_mod_state() { return SDL_GetModState(); }

static bool sdl_open_audio(int channels)
{
    if (!SDL_InitSubSystem(SDL_INIT_AUDIO))
        return false;
    SDL_AudioSpec spec = {SDL_AUDIO_S16LE, channels, 44100};
    audio = SDL_OpenAudioDeviceStream(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &spec, nullptr, nullptr);
    if (audio == nullptr)
        return false;
    // The device opens paused.
    SDL_ResumeAudioStreamDevice(audio);
    return true;
}

static void sdl_close_audio()
{
    if (audio != nullptr)
        SDL_DestroyAudioStream(audio);
    audio = nullptr;
}

static int sdl_audio_queued() { return audio != nullptr ? SDL_GetAudioStreamQueued(audio) : 0; }

static void sdl_audio_put(const void* data, int bytes)
{
    if (audio != nullptr)
        SDL_PutAudioStreamData(audio, data, bytes);
}

static bool sdl_open_gamepad(uint32_t id)
{
    gamepad = SDL_OpenGamepad(id);
    return gamepad != nullptr;
}

static void sdl_close_gamepad()
{
    if (gamepad != nullptr)
        SDL_CloseGamepad(gamepad);
    gamepad = nullptr;
}

static void sdl_read_gamepad(plat_pad* out)
{
    *out = {};
    if (gamepad == nullptr)
        return;
    out->up = SDL_GetGamepadButton(gamepad, SDL_GAMEPAD_BUTTON_DPAD_UP);
    out->down = SDL_GetGamepadButton(gamepad, SDL_GAMEPAD_BUTTON_DPAD_DOWN);
    out->left = SDL_GetGamepadButton(gamepad, SDL_GAMEPAD_BUTTON_DPAD_LEFT);
    out->right = SDL_GetGamepadButton(gamepad, SDL_GAMEPAD_BUTTON_DPAD_RIGHT);
    out->south = SDL_GetGamepadButton(gamepad, SDL_GAMEPAD_BUTTON_SOUTH);
    out->east = SDL_GetGamepadButton(gamepad, SDL_GAMEPAD_BUTTON_EAST);
    out->left_x = SDL_GetGamepadAxis(gamepad, SDL_GAMEPAD_AXIS_LEFTX);
    out->left_y = SDL_GetGamepadAxis(gamepad, SDL_GAMEPAD_AXIS_LEFTY);
}

static bool is_key(const SDL_Event& e) { return e.type == SDL_EVENT_KEY_DOWN || e.type == SDL_EVENT_KEY_UP; }

// The box blocks the program, but the window system goes on queueing the
// keys that reach the window meanwhile (where no window manager moves the
// focus to the box, all of them): the player's answers to the box, and
// keys typed ahead for the screen it interrupted. Once the box is closed
// they would reach the game as if typed there, and pass its screens
// unseen, so whatever the window system holds for us is gathered and its
// keys dropped.
static void drop_pending_keys()
{
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_EVENT_KEY_DOWN, SDL_EVENT_KEY_UP);
    if (holding && is_key(waited))
        holding = false;
}

static void sdl_message_box(const char* title, const char* text)
{
    if (plat_box_can_show())
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, window);
    drop_pending_keys();
}

static void sdl_exit(int status) { std::exit(status); }

// clang-format off
const plat_ops plat_sdl = {
    sdl_now_ns,        sdl_wait_event, sdl_error,         sdl_start,         sdl_stop,
    sdl_usable_area,   sdl_open_window, sdl_close_window, sdl_set_frame,     sdl_present,
    sdl_toggle_fullscreen,
    sdl_poll_event,    sdl_key_down,   sdl_mod_state,     sdl_open_audio,    sdl_close_audio,
    sdl_audio_queued,  sdl_audio_put,  sdl_open_gamepad,  sdl_close_gamepad, sdl_read_gamepad,
    sdl_message_box,   sdl_exit,
};
// clang-format on

const plat_ops* plat = &plat_sdl;

void plat_select(const plat_ops* ops) { plat = ops; }
