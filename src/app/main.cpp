// Program entry: wires the real platform to the game.

#include <csignal>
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
  // A file-size limit then fails the write with EFBIG instead of killing the game mid-save.
  std::signal(SIGXFSZ, SIG_IGN);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const CommandLine commandLine = parseCommandLine(commandLineText(arguments));

  // The usage text is ordinary lines: it goes to a pipe, a file or any terminal.
  if (!commandLine.help) {
    if (const std::string problem = Terminal::checkUsable(); !problem.empty()) {
      std::fprintf(stderr, "zarkoven: %s\n", problem.c_str());
      return 1;
    }
  }

  signals::installTerminationHandlers();
  signals::installCrashHandlers();
  SystemClock clock;
  Terminal terminal;
  clock.setFrontEndWait(&terminal);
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

  const int status = runProgram(game, arguments);
  signals::setCleanup(nullptr);
  const std::string soundProblem = recordingProblem(*speaker);
  speaker.reset();
  terminal.finish(game.console.screen());
  if (!soundProblem.empty()) std::fprintf(stderr, "zarkoven: %s\n", soundProblem.c_str());
  return status;
}
