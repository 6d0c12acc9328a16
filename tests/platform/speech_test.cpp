// SPDX-License-Identifier: GPL-2.0-or-later
// The speech over stand-ins for speech-dispatcher's client library: what it
// asks of the server for each urgency, and that the game never waits for a
// server that is slow, stuck or gone.

#include "platform/speech/speech.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include "platform/speech/spoken_front_end.h"
#include "support/doubles.h"

namespace zarkoven::speech {
namespace {

using Urgency = Narrator::Urgency;

// Long enough for any machine: these waits end when the state comes.
constexpr double kPatience = 600;

// The server as the stand-in functions see it. A call may be held until the
// test lets it go, as a server that does not answer holds it.
struct Server {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> calls;
  bool refuses = false;
  bool holdOpen = false;
  int holdSay = 0;  // the say, counted from 1, that waits to be let go
  int failSay = 0;  // the say that fails, as on a connection that is gone
  // The say that writes to a socket whose other end has gone, as the
  // library does when the server has closed the connection.
  int brokenSay = 0;
  int says = 0;
  bool held = false;

  void call(const std::string& what) {
    const std::lock_guard lock(mutex);
    calls.push_back(what);
    changed.notify_all();
  }
  // Waits while `holding` says so, the test seeing that a call is held.
  template <typename Holding>
  void holdWhile(std::unique_lock<std::mutex>& lock, Holding holding) {
    if (!holding()) return;
    held = true;
    changed.notify_all();
    changed.wait(lock, [&] { return !holding(); });
    held = false;
  }
  void waitUntilHeld() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return held; });
  }
  void release() {
    const std::lock_guard lock(mutex);
    holdOpen = false;
    holdSay = 0;
    changed.notify_all();
  }
  void waitForCall(const std::string& what) {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return !calls.empty() && calls.back() == what; });
  }
  std::vector<std::string> record() {
    const std::lock_guard lock(mutex);
    return calls;
  }
};

// The stand-ins are plain functions, as the library's are: they reach the
// server of the test running through this.
Server* server = nullptr;
Connection* const kConnection = reinterpret_cast<Connection*>(&server);

Connection* open2(const char* client, const char*, const char*, int mode, const void* address,
                  int autospawn, char** error) {
  server->call(std::string("open ") + client + " mode " + std::to_string(mode) +
               (address ? " address" : "") + (autospawn ? " autospawn" : ""));
  std::unique_lock lock(server->mutex);
  server->holdWhile(lock, [] { return server->holdOpen; });
  if (server->refuses) {
    *error = strdup("Can't connect");
    return nullptr;
  }
  return kConnection;
}
void close(Connection*) { server->call("close"); }
int say(Connection*, int priority, const char* text) {
  int number = 0;
  {
    std::unique_lock lock(server->mutex);
    number = ++server->says;
    server->holdWhile(lock, [&] { return server->holdSay == number; });
    if (number == server->failSay) return -1;
    if (number == server->brokenSay) {
      int ends[2];
      if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) return -1;
      ::close(ends[1]);
      const ssize_t written = ::write(ends[0], text, std::strlen(text));
      ::close(ends[0]);
      return written < 0 ? -1 : number;
    }
  }
  server->call("say " + std::to_string(priority) + " " + text);
  return number;
}
int cancel(Connection*) {
  server->call("cancel");
  return 0;
}
int setLanguage(Connection*, const char* language) {
  server->call(std::string("language ") + language);
  return 0;
}
int setPunctuation(Connection*, int punctuation) {
  server->call("punctuation " + std::to_string(punctuation));
  return 0;
}

const Functions kLibrary{open2, close, say, cancel, setLanguage, setPunctuation, true};

// The calls of a session: the connection as every client makes it (the
// library's own address, SPEECHD_ADDRESS or the user's socket, a server
// started there when none runs), Brazilian Portuguese and its punctuation,
// then `calls`.
std::vector<std::string> afterConnecting(std::initializer_list<std::string> calls) {
  std::vector<std::string> all{"open zarkoven mode 0 autospawn", "language pt-BR", "punctuation 1"};
  all.insert(all.end(), calls);
  return all;
}

class SpeechTest : public ::testing::Test {
 protected:
  void SetUp() override { server = &state; }
  void TearDown() override { server = nullptr; }

  std::unique_ptr<Speech> open() {
    std::string problem;
    auto speech = Speech::open(kLibrary, kPatience, problem);
    EXPECT_TRUE(speech) << problem;
    EXPECT_EQ(problem, "");
    return speech;
  }

  Server state;
};

TEST_F(SpeechTest, ConnectsAsEveryClientDoesAndSpeaksBrazilianPortugueseInItsOrder) {
  auto speech = open();
  speech->say("STATUS, 1 de 7", Urgency::Interrupt);
  speech->say("VYRA, HP 16", Urgency::Queue);
  speech->say("GOSMA sofre 3 de dano, HP 5", Urgency::Queue);
  EXPECT_EQ(speech->close(kPatience), "");
  speech->say("too late", Urgency::Queue);
  // The message priority, which queues.
  EXPECT_EQ(state.record(), afterConnecting({"cancel", "say 2 STATUS, 1 de 7", "say 2 VYRA, HP 16",
                                             "say 2 GOSMA sofre 3 de dano, HP 5", "close"}));
}

TEST_F(SpeechTest, AServerThatHoldsALineNeverHoldsTheGameAndAnInterruptDropsWhatWaits) {
  state.holdSay = 1;
  auto speech = open();
  speech->say("STATUS, 1 de 7", Urgency::Interrupt);
  state.waitUntilHeld();
  // Given while the server holds the first line: none of these waits for it.
  speech->say("VYRA, HP 16", Urgency::Queue);
  speech->say("LUTAR, 2 de 7", Urgency::Interrupt);
  for (int i = 1; i <= 100; ++i) speech->say("linha " + std::to_string(i), Urgency::Queue);
  state.release();
  EXPECT_EQ(speech->close(kPatience), "");
  const std::vector<std::string> calls = state.record();
  std::vector<std::string> expected = afterConnecting({"cancel", "say 2 STATUS, 1 de 7"});
  // A server that has fallen behind keeps only the latest lines, and the
  // cancel of the dropped LUTAR.
  expected.push_back("cancel");
  for (int i = 101 - 64; i <= 100; ++i) expected.push_back("say 2 linha " + std::to_string(i));
  expected.push_back("close");
  EXPECT_EQ(calls, expected);
}

// What has not reached the server when the player moves on is dropped: after
// an interrupting line only that line and what follows it are said.
TEST_F(SpeechTest, AnInterruptDropsTheLinesNotYetHandedOver) {
  state.holdSay = 1;
  auto speech = open();
  speech->say("STATUS, 1 de 7", Urgency::Interrupt);
  state.waitUntilHeld();
  speech->say("VYRA, HP 16", Urgency::Queue);
  speech->say("LUTAR, 2 de 7", Urgency::Interrupt);
  speech->say("VYRA, HP 16", Urgency::Queue);
  state.release();
  EXPECT_EQ(speech->close(kPatience), "");
  EXPECT_EQ(state.record(), afterConnecting({"cancel", "say 2 STATUS, 1 de 7", "cancel",
                                             "say 2 LUTAR, 2 de 7", "say 2 VYRA, HP 16", "close"}));
}

// A server that has closed the connection makes the library's next write
// raise SIGPIPE: the game goes on, and is told at its end.
TEST_F(SpeechTest, AServerThatHasGoneEndsNoGame) {
  state.brokenSay = 2;
  auto speech = open();
  speech->say("STATUS, 1 de 7", Urgency::Interrupt);
  speech->say("VYRA, HP 16", Urgency::Queue);
  state.waitForCall("close");
  EXPECT_EQ(speech->close(kPatience),
            "a fala (-speech) parou: o speech-dispatcher deixou de responder.");
}

TEST_F(SpeechTest, TheEndOfTheGameDoesNotWaitForAServerThatHoldsALine) {
  state.holdSay = 1;
  auto speech = open();
  speech->say("SAIR, 7 de 7", Urgency::Interrupt);
  state.waitUntilHeld();
  EXPECT_EQ(speech->close(0), "a fala (-speech) parou: o speech-dispatcher deixou de responder.");
  // The thread, left behind, ends once the server lets go.
  state.release();
  state.waitForCall("close");
}

TEST_F(SpeechTest, ALostServerEndsTheSpeechAndIsToldAtTheEnd) {
  state.failSay = 2;
  auto speech = open();
  speech->say("STATUS, 1 de 7", Urgency::Interrupt);
  speech->say("VYRA, HP 16", Urgency::Queue);
  state.waitForCall("close");
  speech->say("LUTAR, 2 de 7", Urgency::Interrupt);
  EXPECT_EQ(speech->close(kPatience),
            "a fala (-speech) parou: o speech-dispatcher deixou de responder.");
  EXPECT_EQ(state.record().size(), 6u);  // open, language, punctuation, cancel, say, close
}

TEST_F(SpeechTest, WithoutALibraryOrAServerItSaysSoInOneLine) {
  ::setenv("SPEECHD_ADDRESS", "unix_socket:/nowhere/speechd.sock", 1);
  std::string problem;
  EXPECT_FALSE(Speech::open(Functions{}, kPatience, problem));
  EXPECT_EQ(problem,
            "a fala (-speech) não está disponível: falta a biblioteca libspeechd.so.2 do "
            "speech-dispatcher; o jogo segue sem fala.");
  EXPECT_TRUE(state.record().empty());

  state.refuses = true;
  EXPECT_FALSE(Speech::open(kLibrary, kPatience, problem));
  EXPECT_EQ(problem,
            "a fala (-speech) não está disponível: o speech-dispatcher não atendeu em "
            "SPEECHD_ADDRESS=unix_socket:/nowhere/speechd.sock; o jogo segue sem fala.");

  // A server that takes the connection and never answers: the game waits only
  // its patience, and the thread, should the server answer later, closes.
  state.refuses = false;
  state.holdOpen = true;
  EXPECT_FALSE(Speech::open(kLibrary, 0, problem));
  EXPECT_EQ(problem,
            "a fala (-speech) não está disponível: o speech-dispatcher não respondeu em "
            "SPEECHD_ADDRESS=unix_socket:/nowhere/speechd.sock; o jogo segue sem fala.");
  state.release();
  state.waitForCall("close");

  // An empty address is none: the line names no address.
  ::setenv("SPEECHD_ADDRESS", "", 1);
  state.refuses = true;
  EXPECT_FALSE(Speech::open(kLibrary, kPatience, problem));
  EXPECT_EQ(problem,
            "a fala (-speech) não está disponível: o speech-dispatcher não atendeu; o jogo "
            "segue sem fala.");
  ::unsetenv("SPEECHD_ADDRESS");
}

TEST_F(SpeechTest, TheSpokenFrontEndPassesEverythingOnAndSpeaksEachLine) {
  testing::VirtualClock clock;
  testing::RecordingDisplay display{clock};
  testing::ScriptedKeyboard keys{clock};
  testing::RecordingNarrator narrator;
  testing::DoubleFrontEnd inner{display, keys, narrator, clock};
  SpokenFrontEnd spoken(inner, open());
  keys.pressAt(0, "typed ahead");
  keys.type("x");
  keys.pressAt(5, "y");
  spoken.printLine("Usar:");
  spoken.flush();
  EXPECT_EQ(spoken.readKey(), "x");
  TextScreen screen;
  screen.at(1, 1).code = 'Z';
  spoken.present(screen);
  spoken.waitUntil(2);
  EXPECT_EQ(clock.elapsed(), 2);
  EXPECT_FALSE(spoken.waitForKey(1));
  EXPECT_TRUE(spoken.waitForKey(10));
  EXPECT_EQ(clock.elapsed(), 5);
  spoken.narrate("ABRIR, 6 de 7", Urgency::Interrupt);
  EXPECT_EQ(spoken.finish(), "");
  EXPECT_EQ(display.lines, std::vector<std::string>{"Usar:"});
  EXPECT_EQ(display.shown, screen);
  EXPECT_EQ(narrator.lines,
            (std::vector<testing::RecordingNarrator::Line>{{"ABRIR, 6 de 7", Urgency::Interrupt}}));
  EXPECT_EQ(state.record().at(4), "say 2 ABRIR, 6 de 7");
}

}  // namespace
}  // namespace zarkoven::speech
