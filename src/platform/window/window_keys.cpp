// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/window/window_keys.h"

#include "platform/cp437.h"
#include "platform/platform.h"

namespace zarkoven::window {

// Splits the keyboard in two so that a keystroke is told once: keyOfPress answers presses that
// bring no text, and keysOfText turns the text of a text event into keys. keyOfPress tries the
// fixed keys first, then the keypad, then Ctrl with a letter; its nullopt leaves the key to its
// text event. Nothing is kept between calls.
std::optional<std::string> keyOfPress(SDL_Keycode key, Uint16 modifiers) {
  struct Named {
    SDL_Keycode key;
    int scan;
  };
  static constexpr Named kExtended[] = {
      {SDLK_UP, scan::up},         {SDLK_DOWN, scan::down},
      {SDLK_LEFT, scan::left},     {SDLK_RIGHT, scan::right},
      {SDLK_HOME, scan::home},     {SDLK_END, scan::end},
      {SDLK_PAGEUP, scan::pageUp}, {SDLK_PAGEDOWN, scan::pageDown},
      {SDLK_INSERT, scan::insert}, {SDLK_DELETE, scan::del},
      {SDLK_F12, scan::f12}};
  if (key == SDLK_RETURN || key == SDLK_KP_ENTER) return keys::enter;
  if (key == SDLK_ESCAPE) return keys::escape;
  if (key == SDLK_BACKSPACE) return std::string("\b");
  if (key == SDLK_TAB) return (modifiers & KMOD_SHIFT) ? keys::extended(scan::backTab) : "\t";
  // SDL numbers F1 to F10 in a row, so F3 gives scan::f1 + 2. F12 is in the table above; F11
  // matches nothing here.
  if (key >= SDLK_F1 && key <= SDLK_F10) return keys::extended(scan::f1 + (key - SDLK_F1));
  for (const Named& named : kExtended) {
    if (named.key == key) return keys::extended(named.scan);
  }
  // The keypad without Num Lock; with it, its digits come as text.
  static constexpr Named kKeypad[] = {
      {SDLK_KP_8, scan::up},       {SDLK_KP_2, scan::down},     {SDLK_KP_4, scan::left},
      {SDLK_KP_6, scan::right},    {SDLK_KP_7, scan::home},     {SDLK_KP_1, scan::end},
      {SDLK_KP_9, scan::pageUp},   {SDLK_KP_3, scan::pageDown}, {SDLK_KP_0, scan::insert},
      {SDLK_KP_PERIOD, scan::del}, {SDLK_KP_5, scan::centre}};
  if (!(modifiers & KMOD_NUM)) {
    for (const Named& named : kKeypad) {
      if (named.key == key) return keys::extended(named.scan);
    }
  }
  // Ctrl with a letter brings no text; the terminal reads it as a control
  // character.
  if ((modifiers & KMOD_CTRL) && key >= SDLK_a && key <= SDLK_z) {
    // SDL's codes for a to z are their ASCII values, so the cast gives the letter, lower case even
    // with Shift.
    return keyOfControlLetter(static_cast<char32_t>(key));
  }
  return std::nullopt;
}

std::vector<std::string> keysOfText(std::string_view utf8) {
  std::vector<std::string> result;
  std::size_t pos = 0;
  while (pos < utf8.size()) result.push_back(keyOfTyped(nextUtf8(utf8, pos)));
  return result;
}

bool togglesFullScreen(SDL_Keycode key, Uint16 modifiers) {
  // keyOfPress ignores Alt and answers Enter for the same press, so this has to be asked first.
  return key == SDLK_F11 ||
         ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (modifiers & KMOD_ALT));
}

}  // namespace zarkoven::window
