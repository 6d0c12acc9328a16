// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/narration.h"

#include "console/numbers.h"

namespace zarkoven::narration {
namespace {

// The frame glyphs of the boxes (UTF-8) and the blank.
constexpr std::string_view kFraming[] = {" ", "│", "─", "┌", "┐", "└", "┘"};

// Takes at most one glyph off the chosen end and tells whether it did, so callers repeat it until
// it returns false. Glyphs are compared and removed whole because a box character takes three
// bytes in UTF-8. No entry of kFraming is empty, so each true shortens the view and the repetition
// ends; an empty view gives false.
bool strip(std::string_view& text, bool front) {
  for (const std::string_view glyph : kFraming) {
    if (front ? text.starts_with(glyph) : text.ends_with(glyph)) {
      front ? text.remove_prefix(glyph.size()) : text.remove_suffix(glyph.size());
      return true;
    }
  }
  return false;
}

// The separator goes in only once the line has text, and empty parts are passed over before that
// test, so none leads, trails or doubles: "ADAGA", "" and "TUNICA" joined by ", " give "ADAGA,
// TUNICA".
std::string joined(const std::vector<std::string>& parts, std::string_view between) {
  std::string line;
  for (const std::string& part : parts) {
    if (part.empty()) continue;
    if (!line.empty()) line += between;
    line += part;
  }
  return line;
}

}  // namespace

std::string unframed(std::string_view row) {
  while (strip(row, true)) {
  }
  // A row of nothing but frame and blanks is already empty here, so the result is "". Blanks
  // between words stay, since only the ends are stripped.
  while (strip(row, false)) {
  }
  return std::string(row);
}

std::string message(std::string_view row21, std::string_view row22) {
  return joined({unframed(row21), unframed(row22)}, " ");
}

std::string menuEntry(std::string_view entry, int place, int entries) {
  return std::string(entry) + ", " + std::to_string(place) + " de " + std::to_string(entries);
}

std::string hitPoints(std::string_view who, float hp) {
  return std::string(who) + ", HP " + numberText(hp);
}

std::string blow(std::string_view target, float damage, float hpLeft) {
  return std::string(target) + " sofre " + numberText(damage) + " de dano, HP " +
         numberText(hpLeft);
}

std::string priced(std::string_view item, float price) {
  return std::string(item) + ", " + numberText(price) + " TALVEKS";
}

std::string money(float money) { return "você tem " + numberText(money) + " TALVEKS"; }

std::string counted(std::string_view item, float count) {
  return std::string(item) + " x" + numberText(count);
}

std::string names(const std::vector<std::string_view>& names) {
  std::vector<std::string> parts;
  for (const std::string_view name : names) parts.emplace_back(name);
  return joined(parts, ", ");
}

std::string fields(const std::vector<std::pair<std::string_view, float>>& fields) {
  std::vector<std::string> parts;
  for (const auto& [label, value] : fields) parts.push_back(labelled(label, numberText(value)));
  return joined(parts, ", ");
}

// Only the label loses its frame; the text is joined on exactly as given.
std::string labelled(std::string_view label, std::string_view text) {
  return unframed(label) + " " + std::string(text);
}

std::string toNextLevel(float exp) { return "EXP para o próximo nível " + numberText(exp); }

std::string bannerLine(std::string_view line) {
  // One arrow at the very start is dropped; a line without it passes unchanged.
  if (line.starts_with("-> ")) line.remove_prefix(3);
  return std::string(line);
}

}  // namespace zarkoven::narration
