// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "savegame/save_record.h"
#include "support/rig.h"
#include "support/screens.h"

namespace zarkoven::testing {

inline const std::string kSaveFile = "ZARKOVEN.SAV";

// A hero other than the new game's, as an earlier save holds it.
inline const HeroState kSavedHero{3, 120, 77, 4, 15, 22, 19, 3, 2, 1, 0};

// The TALVEKS of the hero whose save expectSavedAlone() looks for.
inline constexpr float kSavedMoney = 500;

inline SaveRecord recordOf(const HeroState& hero, float playTime) {
  SaveRecord record = saveRecordOf(hero);
  record.playTime = playTime;
  return record;
}

inline SaveRecord recordIn(const std::vector<std::uint8_t>& file) {
  return decodeSaveRecord(std::span<const std::uint8_t, 42>(file.data(), 42));
}

// An earlier save of another hero, which a failed save must leave as it was.
inline std::vector<std::uint8_t> earlierSave() {
  const SaveBytes bytes = encodeSaveRecord(recordOf(kSavedHero, 900.25f));
  return {bytes.begin(), bytes.end()};
}

// The MessageBox's two text rows.
inline std::string messageRowsOf(const TextScreen& screen) {
  std::string text;
  for (int row : {21, 22}) {
    for (int column = 29; column <= 50; ++column) {
      appendUtf8(text, cp437ToUnicode(screen.at(row, column).code));
    }
    if (row == 21) text += "\n";
  }
  return text;
}

// A new game at the main menu; what the screen shows is kept at every moment
// the game waits for a key.
struct SaveLoadRig {
  struct Wait {
    std::string screen;
    std::string message;  // the MessageBox's two text rows
    int yesNoCursor;      // 1 SIM, 2 NAO, 0 no glyph in the yes/no box
  };

  explicit SaveLoadRig(double startTimeOfDay = 36000) : rig(startTimeOfDay) {
    rig.newGame();
    rig.keys.onRead = [this](int) {
      const int cursor = rig.cell(17, 52).code == 16 ? 1 : rig.cell(18, 52).code == 16 ? 2 : 0;
      waits.push_back({rig.screen(), messageRows(), cursor});
    };
  }

  // Chooses a main-menu entry (5 SALVAR, 6 ABRIR) and types the keys that
  // follow, until the game waits for one more.
  void choose(int entry, const std::vector<std::string>& keysAfter) {
    waits.clear();
    rig.game.session.menuCursor = entry;
    rig.keys.type(keys::enter);
    rig.keys.type(keysAfter);
    EXPECT_FALSE(rig.runFrom(Step::MainMenu));
    EXPECT_EQ(rig.keys.remaining(), 0u);
    EXPECT_EQ(rig.game.session.menuCursor, entry);
  }
  // SIM, then a key for the message.
  void save() { choose(5, {keys::enter, keys::space}); }
  void load() { choose(6, {keys::enter, keys::space}); }
  // SIM, then a key for each of the two error messages.
  void saveFailing() { choose(5, {keys::enter, keys::space, keys::space}); }
  void loadFailing() { choose(6, {keys::enter, keys::space, keys::space}); }

  // The messages the game waited on, one per wait, the main menu's included.
  std::vector<std::string> messages() const {
    std::vector<std::string> shown;
    for (const Wait& w : waits) shown.push_back(w.message);
    return shown;
  }

  std::string messageRows() const { return messageRowsOf(rig.game.console.screen()); }

  void putSave(const std::vector<std::uint8_t>& bytes) { rig.files.files[kSaveFile] = bytes; }
  void putSave(const SaveRecord& record) {
    const SaveBytes bytes = encodeSaveRecord(record);
    putSave(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  }
  const std::vector<std::uint8_t>& saveFile() const { return rig.files.files.at(kSaveFile); }
  std::vector<std::string> fileNames() const {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : rig.files.files) names.push_back(name);
    return names;
  }

  Rig rig;
  std::vector<Wait> waits;
};

class SaveLoadTest : public ::testing::Test, public SaveLoadRig {};

inline const std::string kNoMessage =
    "                      \n"
    "                      ";
inline const std::string kSavedMessage =
    "│ JOGO SALVO EM      │\n"
    "│ ZARKOVEN.SAV       │";
inline const std::string kLoadedMessage =
    "│ JOGO CARREGADO     │\n"
    "│ COM SUCESSO.       │";
inline const std::string kInvalidMessage =
    "│ ARQUIVO INVALIDO   │\n"
    "│ OU CORROMPIDO.     │";
inline const std::string kVersionMessage =
    "│ VERSAO ERRADA DO   │\n"
    "│ SAVEGAME.          │";
inline const std::string kSaveQuestion =
    "│ DESEJA SALVAR      │\n"
    "│ O JOGO ?           │";
inline const std::string kLoadQuestion =
    "│ DESEJA ABRIR       │\n"
    "│ O JOGO ?           │";
inline const std::string kSaveFailed =
    "│ OCORREU UM ERRO AO │\n"
    "│ SALVAR O JOGO      │";
inline const std::string kLoadFailed =
    "│ OCORREU UM ERRO AO │\n"
    "│ ABRIR O JOGO       │";

// The main menu on `entry` with a yes/no question over it, its cursor on SIM
// (1) or NAO (2).
inline std::string questionScreen(int entry, int yesNoCursor, std::string_view row21,
                                  std::string_view row22) {
  return mainMenu(entry)
      .rows(16, 51, {"┌──────┐", "│  SIM │", "│  NAO │", "└──────┘"})
      .put(16 + yesNoCursor, 52, "►")
      .message(row21, row22)
      .text();
}

inline std::string codeMessage(int code) {
  std::string digits = std::to_string(code);
  return "│ CODIGO DO ERRO:    │\n│ " + digits + std::string(19 - digits.size(), ' ') + "│";
}

// The earlier save, cut or filled with 0xAB to `size` bytes, and the hero of
// the game with kSavedMoney to tell its save from it.
inline void putEarlierSave(SaveLoadRig& r, std::size_t size) {
  std::vector<std::uint8_t> file = earlierSave();
  file.resize(size, 0xAB);
  r.putSave(file);
  r.rig.game.hero.money = kSavedMoney;
}

// The save of the hero with kSavedMoney was made, and nothing else is left.
inline void expectSavedAlone(const SaveLoadRig& r) {
  EXPECT_EQ(r.messages().at(2), kSavedMessage);
  ASSERT_EQ(r.saveFile().size(), 42u);
  EXPECT_EQ(recordIn(r.saveFile()).money, kSavedMoney);
  EXPECT_EQ(r.fileNames(), std::vector<std::string>{kSaveFile});
  EXPECT_EQ(r.rig.files.openHandles(), 0);
}

}  // namespace zarkoven::testing
