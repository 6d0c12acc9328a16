// SPDX-License-Identifier: GPL-2.0-or-later
#include "savegame/save_command.h"

#include <cerrno>
#include <string>

#include "console/boxes.h"
#include "savegame/file_errors.h"
#include "savegame/save_record.h"
#include "savegame/yes_no_box.h"

namespace zarkoven {
namespace {

// The 42 bytes over the start of the file itself, which is then cut to them:
// this needs neither a new file nor, over an earlier save, any new space.
// The file is closed in every case. Returns 0 or the game's error code.
int writeInPlace(FileAccess& files, FileAccess::Handle save, const SaveBytes& bytes) {
  std::size_t done = 0;
  int error = files.write(save, bytes, done);
  if (error == 0 && done != bytes.size()) error = ENOSPC;
  // Only a longer file is cut: a file system that cannot cut files (FAT under
  // FUSE) still takes a save over one of 42 bytes or fewer.
  std::int64_t length = 0;
  if (error == 0 &&
      (files.length(save, length) != 0 || length > static_cast<std::int64_t>(kSaveRecordSize))) {
    error = files.truncate(save, kSaveRecordSize);
  }
  if (error == 0) error = files.sync(save);
  const int closeError = files.close(save);
  if (error == 0) error = closeError;
  return error ? errorCode(error, FileStage::Writing) : 0;
}

// The record goes to a new file beside the save, with the save's mode, owner
// and group, and is renamed over it only once it is complete and on the disk:
// whatever fails, the previous save stays whole. Where no such file can be
// made, filled or renamed over the save (a directory the player may not
// write, a full disk, a save that is a bind mount), the save is written in
// place, as it always could be. Returns 0 or the game's error code.
int writeSaveFile(FileAccess& files, const SaveBytes& bytes) {
  const std::string name(kSaveFileName);
  FileAccess::Handle save = -1;
  if (int e = files.open(name, FileAccess::Use::Save, save)) {
    return errorCode(e, FileStage::Opening);
  }
  // What a game killed in the middle of its save left behind; a failure here
  // leaves only clutter.
  files.removeLeftovers(save, name);
  FileAccess::Handle temporary = -1;
  if (files.createTemporary(save, name, temporary) != 0) return writeInPlace(files, save, bytes);
  auto fail = [&](int code) {
    files.discard(temporary);
    files.close(save);
    return code;
  };
  auto insteadInPlace = [&] {
    files.discard(temporary);
    return writeInPlace(files, save, bytes);
  };
  std::size_t done = 0;
  int error = files.write(temporary, bytes, done);
  if (error == 0 && done != bytes.size()) error = ENOSPC;
  if (error == 0) error = files.sync(temporary);
  if (isOutOfSpace(error)) return insteadInPlace();
  if (error) return fail(errorCode(error, FileStage::Writing));
  if (int e = files.replace(temporary, save)) {
    return cannotReplace(e) ? insteadInPlace() : fail(errorCode(e, FileStage::Opening));
  }
  // The new save is in place and its data on the disk. Should the directory
  // not reach the disk, a crash would at worst bring back the previous save,
  // so nothing from here on is a failed save.
  files.syncDirectory(save);
  files.close(temporary);
  files.close(save);
  return 0;
}

}  // namespace

Step runSaveCommand(Game& game) {
  Console& console = game.console;
  if (!askYesNo(console, "│ DESEJA SALVAR      │", "│ O JOGO ?           │")) {
    return Step::MainMenu;
  }
  SaveRecord record = saveRecordOf(game.hero);
  record.playTime = game.playTime();
  if (int code = writeSaveFile(game.platform.files, encodeSaveRecord(record))) {
    showFileError(console, "│ SALVAR O JOGO      │", code);
    return Step::MainMenu;
  }
  eraseYesNoBox(console);
  MessageBox::showAndWait(console, "│ JOGO SALVO EM      │", "│ ZARKOVEN.SAV       │");
  return Step::MainMenu;
}

}  // namespace zarkoven
