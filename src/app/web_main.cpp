// SPDX-License-Identifier: GPL-2.0-or-later
// Program entry of the web page: wires the browser's platform to the game.
// The page passes its query string (location.search) as the one argument;
// when a game ends, its last screen stays until the player asks for a new one.

#include <memory>
#include <span>
#include <string>

#include "app/flow.h"
#include "frame/startup.h"
#include "game/game.h"
#include "game/game_tables.h"
#include "platform/audio/speakers.h"
#include "platform/front_end.h"
#include "platform/system/system_clock.h"
#include "platform/system/system_random.h"
#include "platform/web/browser_storage.h"
#include "platform/web/console_font.h"
#include "platform/web/page.h"
#include "platform/web/query.h"
#include "platform/web/web_speaker.h"
#include "savegame/save_record.h"

namespace {

// A file offered as the save is judged as ABRIR judges the save it reads.
zarkoven::web::Upload judgeUpload(std::span<const std::uint8_t> bytes) {
  using namespace zarkoven;
  switch (judgeSave(bytes, loadGameTables()).kind) {
    case SaveVerdict::Kind::Loadable:
      return web::Upload::Taken;
    case SaveVerdict::Kind::OtherVersion:
      return web::Upload::OtherVersion;
    case SaveVerdict::Kind::Invalid:
      break;
  }
  return web::Upload::Invalid;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zarkoven;
  const web::PageCommandLine line = web::commandLineOfQuery(argc > 1 ? argv[1] : "");
  const CommandLine commandLine = parseCommandLine(commandLineText({line.text}));
  for (;;) {
    SystemClock clock;
    web::Page page(web::kConsoleFont, clock);
    page.checkUploadsWith(judgeUpload);
    const bool noSound = commandLine.help || commandLine.options.noSound;
    page.wantSound(!noSound);
    std::unique_ptr<Speaker> speaker;
    if (noSound) {
      speaker = std::make_unique<SilentSpeaker>(clock.timeline());
    } else {
      speaker = std::make_unique<web::WebSpeaker>(clock.timeline());
    }
    SystemRandom random(line.seed);
    web::BrowserStorage storage;
    web::StorageFiles files(storage);
    Platform platform = assemblePlatform(page, *speaker, files, clock, random);
    Game game(platform);
    // The page takes its options from its address: the game's own, and the seed.
    constexpr std::string_view kOptions[] = {
        "   seed=N             Fixa a semente dos sorteios (N de 0 a 4294967295)."};
    runProgram(game, {line.text}, kOptions);
    page.waitForNewGame(game.console.screen());
    clock.attach(nullptr);
  }
}
