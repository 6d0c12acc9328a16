// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <SDL.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarkoven::window {

// The key string of a key press that brings no text of its own (arrows,
// Enter, Escape, function keys, Ctrl with a letter), as the terminal gives it;
// nullopt for keys whose text arrives in a text event, and for the modifiers.
std::optional<std::string> keyOfPress(SDL_Keycode key, Uint16 modifiers);

// The key strings of a text event, one per character, as every front end
// gives a typed character (keyOfTyped).
std::vector<std::string> keysOfText(std::string_view utf8);

// Alt+Enter and F11 switch between the window and full screen.
bool togglesFullScreen(SDL_Keycode key, Uint16 modifiers);

}  // namespace zarkoven::window
