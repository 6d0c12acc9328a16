// SPDX-License-Identifier: GPL-2.0-or-later
// One rule for a typed character, run through each front end's own key
// mapping: what the terminal decodes from its bytes, what the window makes of
// a text event and what the page makes of a key event's name must be the same
// key, or a mend in one front end would leave the others as they were.

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/terminal/key_decoder.h"
#include "platform/web/keys.h"
#include "platform/window/window_keys.h"

namespace zarkoven {
namespace {

// What each front end gives for one character, typed alone; nullopt where
// it gives no single key.
struct FrontEndMapping {
  std::string_view name;
  std::function<std::optional<std::string>(std::string_view utf8)> keyOf;
};

const std::vector<FrontEndMapping>& mappings() {
  static const std::vector<FrontEndMapping> kMappings = {
      {"terminal",
       [](std::string_view utf8) -> std::optional<std::string> {
         const terminal_text::KeyDecoder decoder(true);
         const terminal_text::Decoded d = decoder.decode(utf8, false);
         if (d.kind != terminal_text::Decoded::Kind::Key || d.length != utf8.size()) {
           return std::nullopt;
         }
         return d.key;
       }},
      {"window",
       [](std::string_view utf8) -> std::optional<std::string> {
         const std::vector<std::string> keys = window::keysOfText(utf8);
         if (keys.size() != 1) return std::nullopt;
         return keys.front();
       }},
      {"page", [](std::string_view utf8) { return web::keyOfPress(utf8, 0); }},
  };
  return kMappings;
}

TEST(TypedKeys, EveryFrontEndGivesACharacterTheSameKey) {
  struct Case {
    std::string_view typed;
    std::string key;
  };
  const Case cases[] = {
      {"a", "a"},
      {"Z", "Z"},
      {"7", "7"},
      {" ", keys::space},
      {"~", "~"},
      {"é", "\x82"},
      {"Ç", "\x80"},
      {"ü", "\x81"},
      {"ñ", "\xA4"},
      {"½", "\xAB"},
      {"░", "\xB0"},
      {"ß", "\xE1"},
      {"■", "\xFE"},
      // The code page lacks them: still a key for a wait, and no game key.
      {"ã", keys::unknown},
      {"€", keys::unknown},
      {"日", keys::unknown},
      // The symbols it shows at the control codes are no Enter, Escape or
      // Ctrl key when typed.
      {"☺", keys::unknown},  // 1
      {"♥", keys::unknown},  // 3, Ctrl-C
      {"♪", keys::unknown},  // 13, Enter
      {"►", keys::unknown},  // 16
      {"←", keys::unknown},  // 27, Escape
      {"▼", keys::unknown},  // 31
      // 127 is a code of its own, as the PC's Ctrl-Backspace gave it.
      {"⌂", "\x7F"},
  };
  for (const FrontEndMapping& mapping : mappings()) {
    for (const Case& c : cases) {
      EXPECT_EQ(mapping.keyOf(c.typed), c.key) << mapping.name << ": " << c.typed;
    }
  }
}

TEST(TypedKeys, CtrlWithALetterIsItsControlCharacterInEveryFrontEnd) {
  for (const char letter : {'a', 'c', 'q', 's', 'z'}) {
    const std::string control(1, static_cast<char>(letter - 'a' + 1));
    // The terminal reads the byte the terminal sends for it.
    EXPECT_EQ(mappings()[0].keyOf(control), control) << letter;
    EXPECT_EQ(window::keyOfPress(static_cast<SDL_Keycode>(letter), KMOD_LCTRL), control) << letter;
    EXPECT_EQ(web::keyOfPress(std::string(1, letter), web::kCtrl), control) << letter;
    const char upper = static_cast<char>(letter - 'a' + 'A');
    EXPECT_EQ(web::keyOfPress(std::string(1, upper), web::kCtrl | web::kShift), control) << upper;
  }
  EXPECT_EQ(web::keyOfPress("1", web::kCtrl), std::nullopt);
  EXPECT_EQ(window::keyOfPress(SDLK_1, KMOD_LCTRL), std::nullopt);
}

}  // namespace
}  // namespace zarkoven
