// SPDX-License-Identifier: GPL-2.0-or-later
#include "savegame/load_command.h"

#include <optional>
#include <string>

#include "console/boxes.h"
#include "savegame/file_errors.h"
#include "savegame/save_record.h"
#include "savegame/yes_no_box.h"

namespace zarkoven {
namespace {

// Opens the save (a missing one is created empty) and reads it when it has the
// record's length. Returns 0 or the game's error code; `contents` stays empty
// for a file of any other length.
int readSaveFile(FileAccess& files, std::optional<SaveBytes>& contents) {
  FileAccess::Handle handle = -1;
  if (int e = files.open(std::string(kSaveFileName), FileAccess::Use::Load, handle)) {
    return errorCode(e, FileStage::Opening);
  }
  std::int64_t length = 0;
  int error = files.length(handle, length);
  SaveBytes bytes{};
  std::size_t done = 0;
  const bool fits = error == 0 && length == static_cast<std::int64_t>(kSaveRecordSize);
  if (fits) error = files.read(handle, bytes, done);
  const int closeError = files.close(handle);
  if (error == 0) error = closeError;
  if (error) return errorCode(error, FileStage::Reading);
  // A file cut short between the length and the read is as incomplete as one
  // of the wrong length.
  if (fits && done == bytes.size()) contents = bytes;
  return 0;
}

}  // namespace

Step runLoadCommand(Game& game) {
  Console& console = game.console;
  if (!askYesNo(console, "│ DESEJA ABRIR       │", "│ O JOGO ?           │")) {
    return Step::MainMenu;
  }
  eraseYesNoBox(console);
  std::optional<SaveBytes> contents;
  if (int code = readSaveFile(game.platform.files, contents)) {
    showFileError(console, "│ ABRIR O JOGO       │", code);
    return Step::MainMenu;
  }
  const SaveVerdict verdict = judgeSave(
      contents ? std::span<const std::uint8_t>(*contents) : std::span<const std::uint8_t>(),
      game.tables);
  if (verdict.kind == SaveVerdict::Kind::OtherVersion) {
    MessageBox::showAndWait(console, "│ VERSAO ERRADA DO   │", "│ SAVEGAME.          │");
  } else if (verdict.kind == SaveVerdict::Kind::Invalid) {
    MessageBox::showAndWait(console, "│ ARQUIVO INVALIDO   │", "│ OU CORROMPIDO.     │");
  } else {
    game.hero = heroOf(verdict.record);
    game.sessionClock.resume(game.clockNow(), verdict.record.playTime);
    drawHeroBox(console, game.hero.hp);
    MessageBox::showAndWait(console, "│ JOGO CARREGADO     │", "│ COM SUCESSO.       │");
  }
  return Step::MainMenu;
}

}  // namespace zarkoven
