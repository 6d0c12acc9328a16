// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/terminal/terminfo.h"

#include <term.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace zarkoven {
namespace {

// ncurses refuses longer names, and says only that no database was found.
constexpr std::size_t kLongestTerminalName = 512;

// A terminal's name as a message can show it: no control characters, and
// not so long that the message is lost behind it.
std::string shownName(std::string_view name) {
  constexpr std::size_t kLongest = 64;
  std::string shown;
  for (const char ch : name.substr(0, kLongest)) {
    shown += static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F ? '?' : ch;
  }
  if (name.size() > kLongest) shown += "...";
  return shown;
}

}  // namespace

std::optional<TerminalEntry> TerminalEntry::read(const char* name) {
  int error = 0;
  if (setupterm(name, STDOUT_FILENO, &error) != 0) {
    // A refused entry (a hardcopy one, say) may still have been loaded.
    if (cur_term) del_curterm(cur_term);
    return std::nullopt;
  }
  TerminalEntry entry;
  const auto readString = [&entry](const std::string& capability) {
    const char* value = tigetstr(capability.c_str());
    // terminfo answers (char*) -1 for a name that is not a string capability.
    if (value && reinterpret_cast<std::intptr_t>(value) != -1) entry.strings[capability] = value;
  };
  for (const CapabilityRow& row : capabilityTable()) {
    const std::string capability(row.name);
    switch (row.kind) {
      case CapabilityKind::Mode:
      case CapabilityKind::Format:
      case CapabilityKind::Pairs:
        readString(capability);
        break;
      case CapabilityKind::Number:
        if (const int value = tigetnum(capability.c_str()); value >= 0) {
          entry.numbers[capability] = value;
        }
        break;
      case CapabilityKind::Flag:
        if (tigetflag(capability.c_str()) > 0) entry.flags.insert(capability);
        break;
    }
  }
  for (const terminal_text::KeyCapability& key : terminal_text::keyCapabilities()) {
    readString(std::string(key.name));
  }
  del_curterm(cur_term);
  return entry;
}

namespace terminfo {

std::string problem(std::optional<TerminalEntry>& usable) {
  usable.reset();
  const char* term = std::getenv("TERM");
  if (!term || !*term) return "a variável TERM não está definida; não se sabe que terminal é este.";
  const std::string_view value(term);
  if (value.size() > kLongestTerminalName) {
    return "o valor de TERM tem " + std::to_string(value.size()) +
           " caracteres, mais do que o nome de qualquer terminal.";
  }
  // The usual case costs one reading of the entry; only a refused one is read
  // again, to say why.
  auto entry = TerminalEntry::read();
  if (entry && TerminalCapabilities::from(*entry)) {
    usable = std::move(entry);
    return {};
  }
  const std::string name = "TERM=" + shownName(value);
  if (entry) {
    if (entry->strings.contains("cup")) {
      return "a descrição terminfo de " + name +
             " posiciona o cursor de um modo que o jogo não sabe usar (cup).";
    }
    return "o terminal " + name + " não sabe posicionar o cursor.";
  }
  int error = 0;
  ttytype[0] = '\0';
  if (setupterm(nullptr, STDOUT_FILENO, &error) == 0) {
    // The entry changed since the reading above refused it.
    del_curterm(cur_term);
    return "o terminal " + name + " não sabe posicionar o cursor.";
  }
  // terminfo also refuses an entry it has read (error 1): a printing
  // terminal, or a generic one that names no real terminal. A generic one
  // that has not even a cursor move and a clear (Debian's "unknown") is
  // refused as though there were none (error 0), but its names are in
  // ttytype by then.
  const bool hardcopy = cur_term && tigetflag("hc") > 0;
  const bool read = error == 1 || ttytype[0] != '\0';
  if (cur_term) del_curterm(cur_term);
  if (error == -1) return "a base de dados terminfo não foi encontrada.";
  if (hardcopy) {
    return "a descrição terminfo de " + name +
           " é a de um terminal de impressão, sem tela; TERM deve ser o nome do seu terminal.";
  }
  if (read) {
    return "a descrição terminfo de " + name +
           " é genérica e não diz como usar a tela; TERM deve ser o nome do seu terminal.";
  }
  return "o terminal " + name + " não é conhecido (falta a descrição terminfo).";
}

std::string fillIn(const std::string& format, int first, int second) {
  // All nine parameters, so that a format naming %p9 reads a zero rather than
  // whatever follows the two that matter.
  const char* out = tiparm(format.c_str(), first, second, 0, 0, 0, 0, 0, 0, 0);
  return out ? std::string(out) : std::string();
}

}  // namespace terminfo
}  // namespace zarkoven
