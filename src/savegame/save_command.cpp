#include "savegame/save_command.h"

#include <cerrno>
#include <string>

#include "console/boxes.h"
#include "savegame/file_errors.h"
#include "savegame/save_record.h"
#include "savegame/yes_no_box.h"

namespace zarkoven {
namespace {

// The record goes to a new file beside the save, which is renamed over the
// save only once it is complete and on the disk: whatever fails, the previous
// save stays whole. Returns 0 or the game's error code.
int writeSaveFile(FileAccess& files, const SaveBytes& bytes) {
  FileAccess::Handle handle = -1;
  std::string temporary;
  if (int e = files.createTemporary(std::string(kSaveFileName), handle, temporary)) {
    return errorCode(e, FileStage::Opening);
  }
  bool open = true;
  auto fail = [&](int code) {
    if (open) files.close(handle);
    files.remove(temporary);
    return code;
  };
  std::size_t done = 0;
  if (int e = files.write(handle, bytes, done)) return fail(errorCode(e, FileStage::Writing));
  if (done != bytes.size()) return fail(errorCode(ENOSPC, FileStage::Writing));
  if (int e = files.sync(handle)) return fail(errorCode(e, FileStage::Writing));
  open = false;
  if (int e = files.close(handle)) return fail(errorCode(e, FileStage::Writing));
  if (int e = files.rename(temporary, std::string(kSaveFileName))) {
    return fail(errorCode(e, FileStage::Opening));
  }
  // The new save is in place by now, but until the directory is on the disk
  // a crash could still lose it, so the player hears of a failure here too.
  if (int e = files.syncDirectory()) return errorCode(e, FileStage::Writing);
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
  MessageBox::tell(console, "│ JOGO SALVO EM      │", "│ ZARKOVEN.SAV       │");
  return Step::MainMenu;
}

}  // namespace zarkoven
