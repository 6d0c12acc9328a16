// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/web/keys.h"

#include "platform/cp437.h"
#include "platform/platform.h"

namespace zarkoven::web {

// Maps browser input to the game's: key names with modifier bits become key strings, and gamepad
// indices become pad buttons. The functions keep no state between calls. Page::keyPressed asks
// togglesFullScreen first and then queues what keyOfPress returns, while a nullopt leaves the
// press to the browser. keyOfPress tries the named keys before it decodes a character, so Ctrl and
// Shift make no difference to an arrow or Enter.
std::optional<std::string> keyOfPress(std::string_view key, unsigned modifiers) {
  if (modifiers & (kAlt | kMeta)) return std::nullopt;
  struct Named {
    std::string_view key;
    int scan;
  };
  // The keypad without Num Lock gives these names too; its 5 is "Clear".
  static constexpr Named kExtended[] = {
      {"ArrowUp", scan::up},       {"ArrowDown", scan::down},    {"ArrowLeft", scan::left},
      {"ArrowRight", scan::right}, {"Home", scan::home},         {"End", scan::end},
      {"PageUp", scan::pageUp},    {"PageDown", scan::pageDown}, {"Insert", scan::insert},
      {"Delete", scan::del},       {"Clear", scan::centre},      {"F12", scan::f12}};
  if (key == "Enter") return keys::enter;
  if (key == "Escape") return keys::escape;
  if (key == "Backspace") return std::string("\b");
  for (const Named& named : kExtended) {
    if (named.key == key) return keys::extended(named.scan);
  }
  static constexpr std::string_view kFunctionKeys[] = {"F1", "F2", "F3", "F4", "F5",
                                                       "F6", "F7", "F8", "F9", "F10"};
  for (int n = 0; n < 10; ++n) {
    // The scan codes of F1 to F10 are taken as consecutive, so the table's order matters: F3 is n
    // = 2 and gives scan::f1 + 2.
    if (kFunctionKeys[n] == key) return keys::extended(scan::f1 + n);
  }
  // Anything else is a character, or a name of several letters ("Tab",
  // "Shift", "Dead") that the game does not take.
  std::size_t pos = 0;
  const char32_t ch = key.empty() ? 0 : nextUtf8(key, pos);
  // A pos short of the end means more than one character: "Tab" stops at 1 of 3.
  if (key.empty() || pos != key.size() || ch < 0x20 || ch == 0x7F) return std::nullopt;
  if (modifiers & kCtrl) {
    std::string control = keyOfControlLetter(ch);
    if (control.empty()) return std::nullopt;
    return control;
  }
  return keyOfTyped(ch);
}

bool togglesFullScreen(std::string_view key, unsigned modifiers) {
  if (modifiers & kMeta) return false;
  // Ctrl rules out F11 but not Alt+Enter; Shift matters to neither.
  return (key == "F11" && !(modifiers & (kAlt | kCtrl))) || (key == "Enter" && (modifiers & kAlt));
}

std::optional<PadButton> padButtonAt(int index) {
  switch (index) {
    case 0:
      return PadButton::A;
    case 1:
      return PadButton::B;
    case 8:
      return PadButton::Back;
    case 9:
      return PadButton::Start;
    case 12:
      return PadButton::Up;
    case 13:
      return PadButton::Down;
    case 14:
      return PadButton::Left;
    case 15:
      return PadButton::Right;
    default:
      return std::nullopt;
  }
}

}  // namespace zarkoven::web
