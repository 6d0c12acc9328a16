// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <SDL.h>

// SDL2 is opened at run time, the first time sound or the window needs it, so
// that a silent game in a terminal never maps it (or the display and sound
// server libraries it pulls in). The code that uses SDL is compiled against
// its headers for the types and calls SDL only through the table below.

// Declared as SDL_syswm.h declares it, which would bring the display
// system's own headers to every user of the table.
struct SDL_SysWMinfo;
extern "C" SDL_bool SDL_GetWindowWMInfo(SDL_Window* window, SDL_SysWMinfo* info);

namespace zarkoven::sdl {

// The functions both the speaker and the window call.
#define ZARKOVEN_SDL_COMMON_FUNCTIONS(X) \
  X(SDL_SetHint)                         \
  X(SDL_GetError)                        \
  X(SDL_InitSubSystem)                   \
  X(SDL_QuitSubSystem)

// The speaker's.
#define ZARKOVEN_SDL_AUDIO_FUNCTIONS(X) \
  X(SDL_OpenAudioDevice)                \
  X(SDL_PauseAudioDevice)               \
  X(SDL_CloseAudioDevice)

// The window's.
#define ZARKOVEN_SDL_VIDEO_FUNCTIONS(X) \
  X(SDL_GetCurrentVideoDriver)          \
  X(SDL_CreateWindow)                   \
  X(SDL_DestroyWindow)                  \
  X(SDL_SetWindowMinimumSize)           \
  X(SDL_SetWindowSize)                  \
  X(SDL_GetWindowSize)                  \
  X(SDL_SetWindowFullscreen)            \
  X(SDL_GetWindowSurface)               \
  X(SDL_UpdateWindowSurface)            \
  X(SDL_UpdateWindowSurfaceRects)       \
  X(SDL_CreateRGBSurfaceWithFormat)     \
  X(SDL_CreateRGBSurfaceWithFormatFrom) \
  X(SDL_ConvertSurfaceFormat)           \
  X(SDL_FreeSurface)                    \
  X(SDL_FillRect)                       \
  X(SDL_FillRects)                      \
  X(SDL_UpperBlit)                      \
  X(SDL_UpperBlitScaled)                \
  X(SDL_SetWindowIcon)                  \
  X(SDL_WaitEventTimeout)               \
  X(SDL_PollEvent)                      \
  X(SDL_PushEvent)                      \
  X(SDL_EventState)                     \
  X(SDL_GetWindowWMInfo)                \
  X(SDL_StartTextInput)

// The window's for gamepads, SDL's game controllers; the window plays without
// them on an SDL too old for any (SDL_GameControllerPath is of SDL 2.24).
#define ZARKOVEN_SDL_PAD_FUNCTIONS(X) \
  X(SDL_IsGameController)             \
  X(SDL_GameControllerOpen)           \
  X(SDL_GameControllerClose)          \
  X(SDL_GameControllerGetJoystick)    \
  X(SDL_GameControllerPath)           \
  X(SDL_GameControllerUpdate)         \
  X(SDL_JoystickInstanceID)

// Newer than the rest (SDL 2.0.16): nullptr on an older SDL, where the window
// does without.
#define ZARKOVEN_SDL_OPTIONAL_FUNCTIONS(X) X(SDL_SoftStretchLinear)

// SDL's functions as the game calls them: the installed library's, or a test's
// stand-ins.
struct Functions {
// A declared name cannot stand in parentheses.
#define ZARKOVEN_SDL_DECLARE(name) \
  decltype(&::name) name = nullptr;  // NOLINT(bugprone-macro-parentheses)
  ZARKOVEN_SDL_COMMON_FUNCTIONS(ZARKOVEN_SDL_DECLARE)
  ZARKOVEN_SDL_AUDIO_FUNCTIONS(ZARKOVEN_SDL_DECLARE)
  ZARKOVEN_SDL_VIDEO_FUNCTIONS(ZARKOVEN_SDL_DECLARE)
  ZARKOVEN_SDL_PAD_FUNCTIONS(ZARKOVEN_SDL_DECLARE)
  ZARKOVEN_SDL_OPTIONAL_FUNCTIONS(ZARKOVEN_SDL_DECLARE)
#undef ZARKOVEN_SDL_DECLARE
  // Every function of that part (and the common ones) is there.
  bool audio = false;
  bool video = false;
  bool pads = false;
};

// The functions of the installed SDL 2, bound by name the first time they are
// asked for; both parts false when the library is missing.
const Functions& functions();

}  // namespace zarkoven::sdl
