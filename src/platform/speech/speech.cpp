// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/speech/speech.h"

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <utility>

#include "platform/system/signals.h"

namespace zarkoven::speech {
namespace {

constexpr const char* kLanguage = "pt-BR";
// Lines held for a server that has fallen behind; past this the oldest go.
constexpr std::size_t kMostWaiting = 64;

std::string unavailable(const std::string& why) {
  return "a fala (-speech) não está disponível: " + why + "; o jogo segue sem fala.";
}

// Where the library looked, for a player to check.
std::string address() {
  const char* set = std::getenv("SPEECHD_ADDRESS");
  return set && *set ? std::string(" em SPEECHD_ADDRESS=") + set : std::string();
}

std::chrono::duration<double> seconds(double s) { return std::chrono::duration<double>(s); }

}  // namespace

struct Speech::Shared {
  struct Line {
    std::string text;
    bool interrupt;
  };
  enum class State { Opening, Open, Failed, Closed };

  std::mutex mutex;
  std::condition_variable changed;
  State state = State::Opening;
  // The game stopped waiting for the connection.
  bool abandoned = false;
  bool closing = false;
  // The server stopped answering in the middle of the game.
  bool lost = false;
  std::deque<Line> waiting;
};

void Speech::speak(const std::shared_ptr<Shared>& shared, const Functions& f) {
  using State = Shared::State;
  // A server that has gone makes a write raise SIGPIPE: here it only fails the
  // write, and the game goes on.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

  char* error = nullptr;
  Connection* connection = f.open2("zarkoven", "main", nullptr, kModeSingle, nullptr, 1, &error);
  std::free(error);
  const bool open = connection && f.setLanguage(connection, kLanguage) >= 0 &&
                    f.setPunctuation(connection, kPunctuationNone) >= 0;
  std::unique_lock lock(shared->mutex);
  shared->state = open ? State::Open : State::Failed;
  shared->changed.notify_all();
  if (!open || shared->abandoned) {
    lock.unlock();
    if (connection) f.close(connection);
    return;
  }
  for (;;) {
    shared->changed.wait(lock, [&] { return !shared->waiting.empty() || shared->closing; });
    if (shared->waiting.empty()) break;
    const Shared::Line line = std::move(shared->waiting.front());
    shared->waiting.pop_front();
    lock.unlock();
    const bool said = (!line.interrupt || f.cancel(connection) >= 0) &&
                      f.say(connection, kPriorityMessage, line.text.c_str()) >= 0;
    lock.lock();
    if (!said) {
      shared->lost = true;
      shared->waiting.clear();
      break;
    }
  }
  lock.unlock();
  f.close(connection);
  lock.lock();
  shared->state = State::Closed;
  shared->changed.notify_all();
}

std::unique_ptr<Speech> Speech::open(const Functions& functions, double patience,
                                     std::string& problem) {
  if (!functions.bound) {
    problem =
        unavailable(std::string("falta a biblioteca ") + kLibraryName + " do speech-dispatcher");
    return nullptr;
  }
  auto shared = std::make_shared<Shared>();
  std::thread thread;
  {
    // The signals stay the main thread's, whose waits handle them.
    const signals::BlockedForNewThreads blocked;
    thread = std::thread(speak, shared, std::cref(functions));
  }
  std::unique_lock lock(shared->mutex);
  if (!shared->changed.wait_for(lock, seconds(patience),
                                [&] { return shared->state != Shared::State::Opening; })) {
    // The thread may still connect, and then closes at once.
    shared->abandoned = true;
    lock.unlock();
    thread.detach();
    problem = unavailable("o speech-dispatcher não respondeu" + address());
    return nullptr;
  }
  if (shared->state == Shared::State::Failed) {
    lock.unlock();
    thread.join();
    problem = unavailable("o speech-dispatcher não atendeu" + address());
    return nullptr;
  }
  lock.unlock();
  return std::unique_ptr<Speech>(new Speech(std::move(shared), std::move(thread)));
}

Speech::Speech(std::shared_ptr<Shared> shared, std::thread thread)
    : shared_(std::move(shared)), thread_(std::move(thread)) {}

Speech::~Speech() { close(); }

void Speech::say(std::string_view line, Narrator::Urgency urgency) {
  const bool interrupt = urgency == Narrator::Urgency::Interrupt;
  {
    const std::lock_guard lock(shared_->mutex);
    if (shared_->closing || shared_->lost) return;
    // What has not reached the server yet is as stale as what it is saying.
    if (interrupt) shared_->waiting.clear();
    shared_->waiting.push_back({std::string(line), interrupt});
    if (shared_->waiting.size() > kMostWaiting) {
      // The cancel the oldest line carried goes with the next one.
      const bool cancels = shared_->waiting.front().interrupt;
      shared_->waiting.pop_front();
      shared_->waiting.front().interrupt = shared_->waiting.front().interrupt || cancels;
    }
  }
  shared_->changed.notify_all();
}

std::string Speech::close(double patience) {
  if (!thread_.joinable()) return closed_;
  std::unique_lock lock(shared_->mutex);
  shared_->closing = true;
  shared_->changed.notify_all();
  const bool closed = shared_->changed.wait_for(
      lock, seconds(patience), [&] { return shared_->state == Shared::State::Closed; });
  const bool lost = shared_->lost;
  lock.unlock();
  if (closed) {
    thread_.join();
  } else {
    // Stuck in a call to a server that does not answer: it goes with the program.
    thread_.detach();
  }
  if (lost || !closed) closed_ = "a fala (-speech) parou: o speech-dispatcher deixou de responder.";
  return closed_;
}

}  // namespace zarkoven::speech
