// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/terminal/terminal.h"

#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <vector>

#include "platform/terminal/charset.h"
#include "platform/terminal/entry_keys.h"
#include "platform/terminal/input_wait.h"
#include "platform/terminal/terminfo.h"

namespace zarkoven {
namespace {

// Beyond a day a wait for a key is as good as forever.
constexpr double kLongestKeyWait = 86400;

// What the display draws with. NO_COLOR set to anything (no-color.org) asks
// for no colour: the game is drawn as on a terminal that has none, bright
// text in bold and a coloured background in reverse, which keeps every
// screen readable and cell for cell the same.
std::optional<TerminalCapabilities> capabilitiesOf(const std::optional<TerminalEntry>& entry) {
  std::optional<TerminalCapabilities> caps =
      entry ? TerminalCapabilities::from(*entry) : std::nullopt;
  if (const char* noColour = std::getenv("NO_COLOR"); caps && noColour && *noColour) {
    caps->colours = 0;
    caps->rgbBits = 0;
  }
  return caps;
}

bool takeEnvironmentLocale() {
  std::setlocale(LC_ALL, "");
  return isUtf8Codeset(nl_langinfo(CODESET));
}

}  // namespace

std::string Terminal::checkUsable(std::optional<TerminalEntry>& entry) {
  entry.reset();
  // In the locale the environment asks for; the program's own stays as it is
  // until the terminal is made.
  const auto say = [](const std::string& message) {
    return LocaleCharset::fromEnvironment().text(message);
  };
  if (!isatty(STDIN_FILENO)) {
    return say("a entrada padrão não é um terminal; rode o jogo num terminal.");
  }
  if (!isatty(STDOUT_FILENO)) {
    return say("a saída padrão não é um terminal; rode o jogo num terminal.");
  }
  if (const std::string problem = terminfo::problem(entry); !problem.empty()) return say(problem);
  return {};
}

Terminal::Terminal() : Terminal(takeEnvironmentLocale()) {}

// The entry is read once, for the keys and for the display; TERM names the
// same entry in any locale.
Terminal::Terminal(bool utf8) : Terminal(utf8, TerminalEntry::read()) {}

Terminal::Terminal(const std::optional<TerminalEntry>& entry)
    : Terminal(takeEnvironmentLocale(), entry) {}

Terminal::Terminal(bool utf8, const std::optional<TerminalEntry>& entry)
    : phases_(LocaleCharset::fromEnvironment(), capabilitiesOf(entry)),
      input_(utf8, entry ? entryKeys(*entry) : std::vector<terminal_text::KeyString>{},
             phases_.interruptByte()) {}

Terminal::~Terminal() { finish(TextScreen{}); }

void Terminal::printLine(std::string_view utf8) { phases_.printLine(utf8); }

void Terminal::present(const TextScreen& screen) { phases_.present(screen); }

const std::string* Terminal::nextKey(double deadline) {
  phases_.beginKeyWait();
  const std::string* key = input_.nextKey(deadline, phases_);
  phases_.endKeyWait();
  return key;
}

std::string Terminal::readKey() {
  while (!nextKey(kNoDeadline)) {
  }
  return input_.take();
}

bool Terminal::waitForKey(double seconds) {
  const double wait = seconds > 0 ? std::min(seconds, kLongestKeyWait) : 0;
  return nextKey(monotonicNow() + wait) != nullptr;
}

void Terminal::flush() { input_.flush(); }

void Terminal::waitUntil(double deadline) { phases_.waitUntil(deadline); }

void Terminal::finish(const TextScreen& last) { phases_.finish(last); }

std::string Terminal::outputProblem() const { return phases_.outputProblem(); }

}  // namespace zarkoven
