// SPDX-License-Identifier: GPL-2.0-or-later
// Any terminal description, written as terminfo source, drawn on through the
// real display with no terminfo database behind it: whatever its strings and
// parameters, the display neither crashes nor reads what it should not, a
// frame drawn once has nothing left to send, and a full repaint is the same
// after forget() as on a new display, and on a huge terminal as on one just
// beyond 80x25 (as on one as high, for an entry without clear).

#include <cctype>
#include <clocale>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/terminal/capabilities.h"
#include "platform/terminal/charset.h"
#include "platform/terminal/display.h"
#include "require.h"
#include "support/terminfo_source.h"

namespace zarkoven::testing {
namespace {

// Every code in every colour, the rows a little apart so that each frame has
// cells to skip as well as cells to write.
TextScreen everyCell(int columns) {
  TextScreen screen(columns);
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      const int n = (row - 1) * columns + column - 1;
      if (n % 7 == 3) continue;
      screen.at(row, column) = Cell{static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n % 16),
                                    static_cast<std::uint8_t>(n / 16 % 8)};
    }
  }
  return screen;
}

// terminfo's static variables (%PA ... %PZ) live on from one formatting to the
// next, so two displays in turn may rightly send different bytes.
bool keepsState(const TerminalCapabilities& caps) {
  for (const std::string* format :
       {&caps.cursorTo, &caps.foreground, &caps.background, &caps.cursorDownBy, &caps.cursorUpBy,
        &caps.cursorRightBy, &caps.cursorLeftBy, &caps.cursorToColumn, &caps.cursorToRow}) {
    for (std::size_t pos = format->find("%P"); pos != std::string::npos;
         pos = format->find("%P", pos + 1)) {
      if (pos + 2 < format->size() &&
          std::isupper(static_cast<unsigned char>((*format)[pos + 2]))) {
        return true;
      }
    }
  }
  return false;
}

// A full repaint costs the same on a terminal of any size beyond the grid's;
// without a clear, whose stand-in erases row by row, on one of any width.
void repaintIgnoresTheSize(const TerminalCapabilities& caps) {
  if (keepsState(caps)) return;
  TerminalDisplay small(caps, true);
  small.setSize(81, 26);
  TerminalDisplay huge(caps, true);
  huge.setSize(65535, caps.clear.empty() ? 26 : 65535);
  const TextScreen screen = everyCell(80);
  require(small.update(screen) == huge.update(screen), "the repaint depends on the size");
}

void drawOn(const TerminalCapabilities& caps, const LocaleCharset& charset) {
  TerminalDisplay display(caps, charset);
  display.setSize(80, 24);
  display.enter();
  display.update(everyCell(80));
  TextScreen changed = everyCell(80);
  changed.at(2, 2) = Cell{16, 15, 0};
  changed.setFocus(2, 2);
  changed.at(25, 80) = Cell{'X', 12, 1};
  display.update(changed);
  // Whatever the moves, a frame drawn leaves nothing to send for it, and a
  // display that forgets draws it as a new one would.
  require(display.update(changed).empty(), "a frame sent again sends bytes");
  if (!keepsState(caps)) {
    TerminalDisplay fresh(caps, charset);
    fresh.setSize(80, 24);
    display.forget();
    require(display.update(changed) == fresh.update(changed), "forget() keeps what was shown");
  }
  display.update(everyCell(40));
  display.setSize(60, 20);
  display.sizeNotice();
  display.leave();
  display.clearInDefault();
}

// A field of a thousand columns or more (%1000d) is legal but only makes each
// frame megabytes long: slow, not wrong.
bool hasHugeField(std::string_view source) {
  for (std::size_t pos = source.find('%'); pos != source.npos; pos = source.find('%', pos + 1)) {
    const std::size_t digits = source.find_first_of("0123456789", pos + 1);
    if (digits == source.npos) return false;
    if (source.find_first_not_of(".# :-", pos + 1) < digits) continue;
    if (source.find_first_not_of("0123456789", digits) - digits >= 4) return true;
  }
  return false;
}

}  // namespace
}  // namespace zarkoven::testing

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::setlocale(LC_ALL, "C.UTF-8");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zarkoven;
  const std::string_view source(reinterpret_cast<const char*>(data), size);
  if (testing::hasHugeField(source)) return 0;
  const auto caps = TerminalCapabilities::from(testing::terminfoEntry(source));
  if (!caps) return 0;
  // UTF-8, ISO-8859-1 (written out, as no locale need be installed), ASCII.
  const LocaleCharset latin1([](char32_t ch) {
    return ch < 0x7F || (ch >= 0xA0 && ch <= 0xFF) ? std::string(1, static_cast<char>(ch)) : "";
  });
  for (const LocaleCharset& charset : {LocaleCharset::current(), latin1, LocaleCharset::ascii()}) {
    testing::drawOn(*caps, charset);
  }
  testing::repaintIgnoresTheSize(*caps);
  return 0;
}
