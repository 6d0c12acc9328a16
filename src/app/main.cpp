// Program entry: wires the real platform to the game.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/flow.h"
#include "frame/startup.h"
#include "game/game.h"
#include "platform/audio/speakers.h"
#include "platform/system/posix_files.h"
#include "platform/system/signals.h"
#include "platform/system/system_clock.h"
#include "platform/system/system_random.h"
#include "platform/terminal/terminal.h"

int main(int argc, char** argv) {
  using namespace zarkoven;
  const std::vector<std::string> arguments(argv + 1, argv + argc);

  if (const std::string problem = Terminal::checkUsable(); !problem.empty()) {
    std::fprintf(stderr, "zarkoven: %s\n", problem.c_str());
    return 1;
  }

  SystemClock clock;
  Terminal terminal;
  const CommandLine commandLine = parseCommandLine(commandLineText(arguments));
  // Under -nosound the audio device is never opened at all; otherwise it is
  // opened by the first tone.
  auto speaker =
      makeSpeaker(clock, commandLine.options.noSound ? "none" : std::getenv("ZARKOVEN_AUDIO"));
  SystemRandom random(parseSeed(std::getenv("ZARKOVEN_SEED")));
  PosixFiles files;
  Platform platform{terminal, terminal, clock, *speaker, random, files};
  Game game(platform);

  signals::setCleanup([&] {
    speaker.reset();
    terminal.finish(TextScreen{});
  });
  signals::installTerminationHandlers();

  const int status = runProgram(game, arguments);
  signals::setCleanup(nullptr);
  const std::string soundProblem = recordingProblem(*speaker);
  speaker.reset();
  terminal.finish(game.console.screen());
  if (!soundProblem.empty()) std::fprintf(stderr, "zarkoven: %s\n", soundProblem.c_str());
  return status;
}
