// SPDX-License-Identifier: GPL-2.0-or-later
// Program entry: wires the real platform to the game.

#include <sys/prctl.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/flow.h"
#include "app/native_front_end.h"
#include "frame/startup.h"
#include "game/game.h"
#include "platform/audio/speakers.h"
#include "platform/front_end.h"
#include "platform/speech/speech.h"
#include "platform/speech/spoken_front_end.h"
#include "platform/system/posix_files.h"
#include "platform/system/signals.h"
#include "platform/system/system_clock.h"
#include "platform/system/system_random.h"
#include "platform/system/trace.h"

namespace {

void sayProblem(const std::string& problem) {
  if (!problem.empty()) std::fprintf(stderr, "zarkoven: %s\n", problem.c_str());
}

}  // namespace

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
  // Said before a window or the terminal's game screen can hide them.
  const char* seedSetting = std::getenv("ZARKOVEN_SEED");
  sayProblem(seedProblem(seedSetting));
  const char* audioSetting = std::getenv("ZARKOVEN_AUDIO");
  sayProblem(audioSettingProblem(audioSetting));
  // Under -speech the narration is spoken as well; without a speech server the
  // game says so and plays on unspoken. Opened first, so that the wait for a
  // server comes before any window.
  std::unique_ptr<speech::Speech> voice;
  if (commandLine.speech && !commandLine.help) {
    std::string speechProblem;
    voice =
        speech::Speech::open(speech::functions(), speech::Speech::kOpeningPatience, speechProblem);
    sayProblem(speechProblem);
  }
  SystemClock clock;
  std::string problems;
  const std::unique_ptr<NativeFrontEnd> shown = NativeFrontEnd::open(commandLine, clock, problems);
  if (!shown) {
    std::fputs(problems.c_str(), stderr);
    return 1;
  }
  std::optional<speech::SpokenFrontEnd> spoken;
  if (voice) spoken.emplace(shown->frontEnd(), std::move(voice));
  FrontEnd& frontEnd = spoken ? static_cast<FrontEnd&>(*spoken) : shown->frontEnd();

  // Under -nosound the audio device is never opened at all; otherwise it is
  // opened by the first tone.
  auto speaker = makeSpeaker(clock, commandLine.options.noSound ? "none" : audioSetting);
  SystemRandom random(parseSeed(seedSetting));
  PosixFiles files;
  // A maintainer's trace of the session; a trace that cannot be opened is
  // told and the game goes on without it.
  std::unique_ptr<trace::Log> traceLog;
  if (const char* path = std::getenv("ZARKOVEN_LOG"); path && *path) {
    std::string traceError;
    traceLog = trace::Log::open(path, clock, traceError);
    sayProblem(traceError);
  }
  std::optional<trace::Platform> traced;
  std::optional<Platform> untraced;
  if (traceLog) {
    traced.emplace(frontEnd, *speaker, files, clock, random, *traceLog);
  } else {
    untraced.emplace(assemblePlatform(frontEnd, *speaker, files, clock, random));
  }
  Game game(traced ? traced->platform() : *untraced);

  // A trace that stopped is told once, at the first finish.
  bool traceProblemTold = false;
  // Also called from the window's own handlers, which run inside it: the
  // window is finished, not destroyed, and goes with the program.
  bool speaking = spoken.has_value();
  const auto finish = [&](const TextScreen& last) {
    const std::string soundProblem = speaker ? recordingProblem(*speaker) : std::string();
    speaker.reset();
    shown->finish(last);
    const std::string speechProblem = std::exchange(speaking, false) ? spoken->finish() : "";
    clock.attach(nullptr);
    sayProblem(soundProblem);
    sayProblem(speechProblem);
    if (traceLog && !traceProblemTold) sayProblem(traceLog->problem());
    traceProblemTold = true;
  };
  signals::setCleanup([&] { finish(TextScreen{}); });
  // Closing the window is the quit command.
  shown->setCloseHandler([&] {
    signals::setCleanup(nullptr);
    finish(TextScreen{});
    std::exit(0);
  });

  constexpr std::string_view kOptions[] = {
      "   -window            Abre o simulador numa janela propria.",
      "   -speech            Narra o simulador em voz alta (speech-dispatcher)."};
  const int status = runProgram(game, arguments, kOptions);
  // A signal while the window shows the closing line still finishes it.
  finish(game.console.screen());
  signals::setCleanup(nullptr);
  // The usage text lost (a full disk, a closed output) fails the command, as
  // in other command-line programs.
  if (const std::string problem = shown->outputProblem(); !problem.empty()) {
    sayProblem(problem);
    return 1;
  }
  return status;
}
