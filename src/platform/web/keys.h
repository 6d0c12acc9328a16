// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gamepad.h"

namespace zarkoven::web {

// The modifiers held with a key press, as the page's key events tell them.
// AltGr, which some systems report as Ctrl and Alt together, counts as none:
// the character it types is the key.
enum Modifier : unsigned { kShift = 1, kCtrl = 2, kAlt = 4, kMeta = 8 };

// The key string of a key press in the page, from its KeyboardEvent.key and
// modifiers: the strings the terminal and the window give (arrows and the
// other PC keys as extended keys, Enter, Escape, Ctrl with a letter as a
// control character, a character as every front end gives a typed one:
// keyOfTyped).
// nullopt for what the page leaves to the browser: a modifier alone, Tab
// (which moves the focus to the page's buttons), F11, and every press with
// Alt or the system's key.
std::optional<std::string> keyOfPress(std::string_view key, unsigned modifiers);

// F11 and Alt+Enter switch the page between full screen and the window.
bool togglesFullScreen(std::string_view key, unsigned modifiers);

// The button at an index of the Gamepad API's standard layout (buttons[12]
// the D-pad's up, [0] A, ...), for the buttons the game gives a meaning to.
std::optional<PadButton> padButtonAt(int index);

}  // namespace zarkoven::web
