// Program entry: wires the real platform to the game.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "frame/flow.h"
#include "frame/game.h"
#include "frame/startup.h"
#include "platform/real/posix_files.h"
#include "platform/real/signals.h"
#include "platform/real/speakers.h"
#include "platform/real/system_clock.h"
#include "platform/real/system_random.h"
#include "platform/real/terminal.h"

// Checks the terminal, builds the devices and the game on top of them, runs the program and
// returns its status. A normal end and a termination signal both release the speaker before
// finishing the terminal.
int main(int argc, char** argv) {
  using namespace zarkoven;
  const std::vector<std::string> arguments(argv + 1, argv + argc);

  if (const std::string problem = Terminal::checkUsable(); !problem.empty()) {
    std::fprintf(stderr, "zarkoven: %s\n", problem.c_str());
    return 1;
  }

  SystemClock clock;
  Terminal terminal(clock);
  // Under -nosound the audio device is never opened at all.
  const bool noSound = commandLineText(arguments).find("-nosound") != std::string::npos;
  // The -nosound option outranks the environment variable.
  auto speaker = makeSpeaker(clock, noSound ? "none" : std::getenv("ZARKOVEN_AUDIO"));
  SystemRandom random(parseSeed(std::getenv("ZARKOVEN_SEED")));
  PosixFiles files;
  // The terminal is passed twice, as both display and keyboard.
  Platform platform{terminal, terminal, clock, *speaker, random, files};
  Game game(platform);

  signals::setCleanup([&] {
    speaker.reset();
    terminal.finish(TextScreen{});
  });
  signals::installTerminationHandlers();

  const int status = runProgram(game, arguments);
  signals::setCleanup(nullptr);
  speaker.reset();
  // A normal end hands over the game's last screen, where the signal cleanup passes an empty one.
  terminal.finish(game.console.screen());
  return status;
}
