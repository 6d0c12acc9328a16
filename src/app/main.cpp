// SPDX-License-Identifier: GPL-2.0-or-later
// Program entry: wires the real platform to the game.

#include <sys/prctl.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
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
#include "platform/system/trace.h"
#include "platform/terminal/terminal.h"
#include "platform/window/font.h"
#include "platform/window/sdl_window.h"

int main(int argc, char** argv) {
  using namespace zarkoven;
  // A file-size limit then fails the write with EFBIG instead of killing the game mid-save.
  std::signal(SIGXFSZ, SIG_IGN);
  // The kernel may end a timed wait up to its timer slack late (50 us plus
  // 0.1 % of a long poll timeout by default, 24 ms after a 24 s tune): the
  // waits keep to the timeline only when it is small. Threads inherit it.
  prctl(PR_SET_TIMERSLACK, 1UL);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const CommandLine commandLine = parseCommandLine(commandLineText(arguments));

  signals::installTerminationHandlers();
  signals::installCrashHandlers();
  // Said before a window or the terminal's game screen can hide it.
  const char* seedSetting = std::getenv("ZARKOVEN_SEED");
  if (const std::string problem = seedProblem(seedSetting); !problem.empty()) {
    std::fprintf(stderr, "zarkoven: %s\n", problem.c_str());
  }
  SystemClock clock;
  // The usage text is for the terminal it was asked from, never a window.
  const bool windowAsked = commandLine.window && !commandLine.help;
  const bool windowWanted =
      windowAsked || (!commandLine.help && window::Window::wantedWithoutAsking());
  std::optional<window::Font> font;
  std::unique_ptr<window::Window> gameWindow;
  std::string error;
  if (windowWanted) {
    font = window::loadFont(window::Window::fontPath(), error);
    if (font) gameWindow = window::Window::open(*font, clock, error);
    // Without a font there is no window; without a display the terminal may
    // still serve when the window was not asked for.
    if (!gameWindow && (!font || windowAsked)) {
      std::fprintf(stderr, "zarkoven: %s\n", error.c_str());
      return 1;
    }
  }

  std::unique_ptr<Terminal> terminal;
  if (!gameWindow) {
    // The usage text is ordinary lines: it goes to a pipe, a file or any
    // terminal, so only the game itself needs a terminal it can drive.
    if (!commandLine.help) {
      if (const std::string problem = Terminal::checkUsable(); !problem.empty()) {
        // Started from a desktop, the player needs to know why no window came.
        if (!error.empty()) std::fprintf(stderr, "zarkoven: %s\n", error.c_str());
        std::fprintf(stderr, "zarkoven: %s\n", problem.c_str());
        return 1;
      }
    }
    terminal = std::make_unique<Terminal>();
  }
  Display& display = gameWindow ? static_cast<Display&>(*gameWindow) : *terminal;
  Keyboard& keyboard = gameWindow ? static_cast<Keyboard&>(*gameWindow) : *terminal;
  if (gameWindow) {
    clock.setFrontEndWait(gameWindow.get());
  } else {
    clock.setFrontEndWait(terminal.get());
  }

  // Under -nosound the audio device is never opened at all; otherwise it is
  // opened by the first tone.
  auto speaker =
      makeSpeaker(clock, commandLine.options.noSound ? "none" : std::getenv("ZARKOVEN_AUDIO"));
  SystemRandom random(parseSeed(seedSetting));
  PosixFiles files;
  Platform platform{display, keyboard, clock, *speaker, random, files};
  // A maintainer's trace of the session; a trace that cannot be opened is
  // told and the game goes on without it.
  std::unique_ptr<trace::Log> traceLog;
  std::optional<trace::Platform> traced;
  if (const char* path = std::getenv("ZARKOVEN_LOG"); path && *path) {
    std::string traceError;
    traceLog = trace::Log::open(path, clock, traceError);
    if (traceLog) {
      traced.emplace(platform, *traceLog);
    } else {
      std::fprintf(stderr, "zarkoven: %s\n", traceError.c_str());
    }
  }
  Game game(traced ? traced->platform() : platform);

  std::string soundProblem;
  // Also called from the window's own handlers, which run inside it: the
  // window is finished, not destroyed, and goes with the program.
  const auto finish = [&](const TextScreen& last) {
    if (speaker) soundProblem = recordingProblem(*speaker);
    speaker.reset();
    if (terminal) terminal->finish(last);
    if (gameWindow) gameWindow->finish(last);
    clock.setFrontEndWait(nullptr);
    if (!soundProblem.empty()) std::fprintf(stderr, "zarkoven: %s\n", soundProblem.c_str());
    soundProblem.clear();
  };
  signals::setCleanup([&] { finish(TextScreen{}); });
  if (gameWindow) {
    // Closing the window is the quit command.
    gameWindow->setCloseHandler([&] {
      signals::setCleanup(nullptr);
      finish(TextScreen{});
      std::exit(0);
    });
  }

  const int status = runProgram(game, arguments);
  // A signal while the window shows the closing line still finishes it.
  finish(game.console.screen());
  signals::setCleanup(nullptr);
  // The usage text lost (a full disk, a closed output) fails the command, as
  // in other command-line programs.
  if (const std::string problem = terminal ? terminal->outputProblem() : ""; !problem.empty()) {
    std::fprintf(stderr, "zarkoven: %s\n", problem.c_str());
    return 1;
  }
  return status;
}
