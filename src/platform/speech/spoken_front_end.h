// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/front_end.h"
#include "platform/speech/speech.h"

namespace zarkoven::speech {

// A front end whose narration is also spoken (-speech): everything passes to
// the front end it wraps, the terminal's or the window's, and each narrated
// line goes to the speech as well, as the game worded it.
class SpokenFrontEnd : public FrontEnd {
 public:
  SpokenFrontEnd(FrontEnd& inner, std::unique_ptr<Speech> speech)
      : inner_(inner), speech_(std::move(speech)) {}

  void printLine(std::string_view text) override { inner_.printLine(text); }
  void present(const TextScreen& screen) override { inner_.present(screen); }
  std::string readKey() override { return inner_.readKey(); }
  bool waitForKey(double seconds) override { return inner_.waitForKey(seconds); }
  void flush() override { inner_.flush(); }
  void waitUntil(double deadline) override { inner_.waitUntil(deadline); }
  void narrate(std::string_view line, Urgency urgency) override {
    inner_.narrate(line, urgency);
    speech_->say(line, urgency);
  }

  // Ends the speech (Speech::close); the front end itself is the inner one's
  // to finish. Empty, or one line for standard error.
  std::string finish() { return speech_->close(); }

 private:
  FrontEnd& inner_;
  std::unique_ptr<Speech> speech_;
};

}  // namespace zarkoven::speech
