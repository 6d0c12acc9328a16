// SPDX-License-Identifier: GPL-2.0-or-later
// ZARKOVEN_AUDIO=wav:PATH where PATH takes no recording: the game goes on in
// silence, with the same waits, and says why in one line at its end. Each case
// runs in a child process, as the player (the user nobody where the tests run
// as root, so that permissions count); an alarm ends a child that blocks.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "file_helpers.h"
#include "platform/audio/speakers.h"
#include "platform/audio/wav_speaker.h"
#include "platform/system/system_clock.h"

namespace zarkoven::testing {
namespace {

struct Outcome {
  bool finished = false;  // false when the child was killed or blocked
  bool recording = false;
  std::string problem;
};

// What makeSpeaker() makes of the setting, as the player.
Outcome speakerFor(const std::string& setting, bool readerOnFifo = false) {
  const ChildOutput child = inChildProcess([&](int out) {
    alarm(10);
    if (geteuid() == 0 && !becomeNobody()) _exit(3);
    const std::string path = setting.substr(4);
    // Someone reads the FIFO: an open for writing would no longer wait.
    if (readerOnFifo && open(path.c_str(), O_RDONLY | O_NONBLOCK) < 0) _exit(4);
    SystemClock clock;
    const auto speaker = makeSpeaker(clock, setting.c_str());
    const std::string text = std::string(dynamic_cast<WavSpeaker*>(speaker.get()) ? "W" : "S") +
                             recordingProblem(*speaker);
    _exit(write(out, text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 5);
  });
  Outcome outcome;
  outcome.finished = child.finished;
  if (!child.text.empty()) {
    outcome.recording = child.text[0] == 'W';
    outcome.problem = child.text.substr(1);
  }
  return outcome;
}

class WavSetting : public ::testing::Test {
 protected:
  void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

  const std::string dir = makeScratchDirectory("zarkoven_wav_setting");
};

TEST_F(WavSetting, APathThatTakesNoRecordingIsToldInOneLine) {
  ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
  if (geteuid() == 0) {
    ASSERT_EQ(chown(dir.c_str(), kNobody, kNobody), 0);
  }
  ASSERT_EQ(mkdir((dir + "/folder.wav").c_str(), 0777), 0);
  ASSERT_EQ(mkdir((dir + "/locked").c_str(), 0555), 0);
  ASSERT_EQ(mkfifo((dir + "/pipe.wav").c_str(), 0666), 0);
  ASSERT_EQ(chmod((dir + "/pipe.wav").c_str(), 0666), 0);
  struct Case {
    std::string path;
    std::string why;
    bool readerOnFifo = false;
  };
  const Case cases[] = {
      {dir + "/missing/sound.wav", "a pasta não existe"},
      {dir + "/folder.wav", "é uma pasta"},
      {dir + "/locked/sound.wav", "sem permissão de escrita"},
      {"/dev/full", "o disco está cheio"},
      {dir + "/pipe.wav", "é um FIFO ou um socket, não um arquivo"},
      {dir + "/pipe.wav", "é um FIFO ou um socket, não um arquivo", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + (c.readerOnFifo ? " with a reader" : ""));
    const Outcome outcome = speakerFor("wav:" + c.path, c.readerOnFifo);
    ASSERT_TRUE(outcome.finished) << "blocked or failed";
    EXPECT_FALSE(outcome.recording);
    EXPECT_EQ(outcome.problem, "a gravação do som em " + c.path + " não pôde começar (" + c.why +
                                   "); o jogo seguiu sem ela.");
  }
  const Outcome empty = speakerFor("wav:");
  EXPECT_TRUE(empty.finished);
  EXPECT_EQ(empty.problem,
            "ZARKOVEN_AUDIO=wav: não diz em que arquivo gravar o som; o jogo seguiu sem ele.");

  // A file, or a device that takes everything, records without a word.
  for (const std::string& path : {dir + "/sound.wav", std::string("/dev/null")}) {
    const Outcome outcome = speakerFor("wav:" + path);
    EXPECT_TRUE(outcome.finished) << path;
    EXPECT_TRUE(outcome.recording) << path;
    EXPECT_EQ(outcome.problem, "") << path;
  }
}

// A path is shown as a value is: a line feed in it does not split the line.
TEST_F(WavSetting, ThePathInTheLineIsShownAsAValue) {
  ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
  const Outcome outcome = speakerFor("wav:" + dir + "/new\nline/sound.wav");
  ASSERT_TRUE(outcome.finished);
  EXPECT_EQ(outcome.problem, "a gravação do som em " + dir +
                                 "/new\\x0Aline/sound.wav não pôde começar (a pasta não existe); "
                                 "o jogo seguiu sem ela.");
}

// A value that the setting does not know is told in one line, naming it and
// the values it knows; the game goes on as with auto.
TEST(AudioSetting, AValueTheGameDoesNotKnowIsToldByName) {
  for (const char* known :
       {static_cast<const char*>(nullptr), "", "auto", "none", "wav:", "wav:/tmp/sound.wav"}) {
    EXPECT_EQ(audioSettingProblem(known), "") << (known ? known : "(unset)");
  }
  struct Case {
    const char* text;
    const char* shown;
  };
  const Case cases[] = {
      {"sdl", "sdl"},
      {"AUTO", "AUTO"},
      {"None ", "None "},
      {"wav", "wav"},
      {"off\n", "off\\x0A"},
      {"1234567890123456789012345678901234567890X", "1234567890123456789012345678901234567890..."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(audioSettingProblem(c.text),
              "ZARKOVEN_AUDIO=" + std::string(c.shown) +
                  " ignorado: os valores são auto, none e wav:ARQUIVO; o jogo segue com auto, o "
                  "som do dispositivo.")
        << c.text;
  }
}

}  // namespace
}  // namespace zarkoven::testing
