// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarkoven::narration {

// The words the narration tells a player who does not see the screen. Where
// the screen has a text, the line is that text as the screen shows it, frames
// and padding left out, numbers as the game writes them; the few words the
// screen has none for (a menu entry's place, a blow that only shows as a
// flashing box) are plain Portuguese, and abbreviations a voice would spell
// out are written in full.

// The text of a framed row without its frame and the blanks around it:
// "│  SIM │" is "SIM".
std::string unframed(std::string_view row);

// A message's two rows as one line: "GOSMA MORREU".
std::string message(std::string_view row21, std::string_view row22);

// The entry under a menu's cursor with its place: "LUTAR, 2 de 7".
std::string menuEntry(std::string_view entry, int place, int entries);

// Who, and the hit points left: "VYRA, HP 16".
std::string hitPoints(std::string_view who, float hp);

// A blow that got through, with what is left of the one hit:
// "GOSMA sofre 3 de dano, HP 5".
std::string blow(std::string_view target, float damage, float hpLeft);

// A shop's entry and its price: "FACA, 34 TALVEKS".
std::string priced(std::string_view item, float price);

// What the hero has to spend: "você tem 50 TALVEKS".
std::string money(float money);

// An entry of the item menu with the count it shows: "KALVINAR x5".
std::string counted(std::string_view item, float count);

// Names in a row, the empty ones (no shield) left out: "ADAGA, TUNICA".
std::string names(const std::vector<std::string_view>& names);

// Labelled values in a row, each label as its framed row shows it:
// "NIVEL 1, EXP 0".
std::string fields(const std::vector<std::pair<std::string_view, float>>& fields);

// A label and the text beside it: "TEMPO TOTAL DE JOGO 00:00:07".
std::string labelled(std::string_view label, std::string_view text);

// The experience still wanted for the next level (the screen's "EXP P/ PROX
// NIVEL"): "EXP para o próximo nível 20".
std::string toNextLevel(float exp);

// A line of the start-up banner, without the arrow that marks an option:
// "-> Som desativado." is "Som desativado.".
std::string bannerLine(std::string_view line);

}  // namespace zarkoven::narration
