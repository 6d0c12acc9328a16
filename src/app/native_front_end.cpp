// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/native_front_end.h"

namespace zarkoven {

std::unique_ptr<NativeFrontEnd> NativeFrontEnd::open(const CommandLine& commandLine,
                                                     SystemClock& clock, std::string& problems) {
  auto chosen = std::make_unique<NativeFrontEnd>();
  // The usage text is for the terminal it was asked from, never a window.
  const bool windowAsked = commandLine.window && !commandLine.help;
  const bool windowWanted =
      windowAsked || (!commandLine.help && window::Window::wantedWithoutAsking());
  std::string windowProblem;
  if (windowWanted) {
    chosen->font_ = window::Window::loadFont(windowProblem);
    if (chosen->font_) chosen->window_ = window::Window::open(*chosen->font_, clock, windowProblem);
    if (chosen->window_) return chosen;
    // Without a font there is no window; without a display the terminal may
    // still serve when the window was not asked for.
    if (!chosen->font_ || windowAsked) {
      problems = "zarkoven: " + windowProblem + "\n";
      return nullptr;
    }
  }
  // The usage text is ordinary lines: it goes to a pipe, a file or any
  // terminal, so only the game itself needs a terminal it can drive.
  std::optional<TerminalEntry> entry;
  if (!commandLine.help) {
    if (const std::string problem = Terminal::checkUsable(entry); !problem.empty()) {
      // Started from a desktop, the player needs to know why no window came.
      if (!windowProblem.empty()) problems = "zarkoven: " + windowProblem + "\n";
      problems += "zarkoven: " + problem + "\n";
      return nullptr;
    }
  }
  chosen->terminal_ = entry ? std::make_unique<Terminal>(entry) : std::make_unique<Terminal>();
  return chosen;
}

FrontEnd& NativeFrontEnd::frontEnd() {
  if (window_) return *window_;
  return *terminal_;
}

void NativeFrontEnd::finish(const TextScreen& last) {
  if (terminal_) terminal_->finish(last);
  if (window_) window_->finish(last);
}

void NativeFrontEnd::setCloseHandler(std::function<void()> onClose) {
  if (window_) window_->setCloseHandler(std::move(onClose));
}

std::string NativeFrontEnd::outputProblem() const {
  return terminal_ ? terminal_->outputProblem() : std::string();
}

}  // namespace zarkoven
