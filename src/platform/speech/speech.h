// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "platform/platform.h"
#include "platform/speech/speechd_library.h"

namespace zarkoven::speech {

// The narration spoken by speech-dispatcher, in Brazilian Portuguese. Every
// call of the client library waits for the server's answer, so the calls are
// made on a thread of the speech's own: the game only hands its lines over
// and never waits on the server, however slowly it answers, or if it stops
// answering at all. The thread exists only while the speech is open.
class Speech {
 public:
  // How long the game waits for a server to answer at the start.
  static constexpr double kOpeningPatience = 5;
  // How long the end of the game waits for the last lines to be handed over.
  static constexpr double kClosingPatience = 1;

  // Connected, its language set; none, with one line for standard error in
  // `problem`, when the library is missing or no server answers.
  static std::unique_ptr<Speech> open(const Functions& functions, double patience,
                                      std::string& problem);
  ~Speech();
  Speech(const Speech&) = delete;
  Speech& operator=(const Speech&) = delete;

  // Interrupt: the lines not yet handed to the server are dropped and what it
  // is saying is cancelled before this line. Queue: said after the rest.
  void say(std::string_view line, Narrator::Urgency urgency);
  // Hands over what is waiting and closes the connection, waiting no longer
  // than `patience` seconds; later lines are dropped. Empty, or one line for
  // standard error when the server stopped answering during the game.
  std::string close(double patience = kClosingPatience);

 private:
  struct Shared;
  Speech(std::shared_ptr<Shared> shared, std::thread thread);
  // The speech's thread: connects, then hands the lines over one by one.
  static void speak(const std::shared_ptr<Shared>& shared, const Functions& f);

  std::shared_ptr<Shared> shared_;
  std::thread thread_;
  std::string closed_;
};

}  // namespace zarkoven::speech
