// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <csignal>
#include <functional>
#include <string>
#include <string_view>

struct termios;

namespace zarkoven::signals {

// SIGINT, SIGTERM and SIGHUP only set a flag (and interrupt the blocking wait
// in progress); the waits of the real platform then call honourPending(), so
// the program ends from ordinary code with the terminal and the audio closed
// properly.
void installTerminationHandlers();
bool pending();
// Runs once, before the program ends on a termination signal.
void setCleanup(std::function<void()> cleanup);
// When a termination signal has arrived: run the cleanup, then end the program
// (Ctrl-C like the quit command, with status 0; the others by the signal).
void honourPending();
// Ends the program at the next wait as a termination signal would, with the
// message on standard error and the status; for faults found where the
// program cannot simply stop (in the middle of drawing a frame).
void requestExit(std::string message, int status);

// SIGWINCH, SIGTSTP and SIGCONT only set a flag too (and interrupt the wait);
// the terminal takes each flag in its waits and resizes, leaves the screen
// before stopping, or repaints after a resume.
void installTerminalHandlers();
bool takeResize();
bool takeSuspend();
bool takeContinue();
// Any of the flags above, or a termination, is waiting to be taken.
bool eventPending();
// Readable once a handler has run, whichever thread it ran on; drainWakes()
// empties it before the flags are looked at.
int wakeDescriptor();
void drainWakes();
// Stops the process as Ctrl-Z would have; returns once it is continued.
void stopProcess();
// The signals whose flags the waits look at: block them from the last look
// until the wait that unblocks them, so that none slips in between.
void addWatched(sigset_t& set);

// Threads started while one of these lives (SDL's, the sound server's, the
// game's own) inherit a mask that blocks the signals above and SIGQUIT, so
// that they reach the main thread, whose waits handle them.
class BlockedForNewThreads {
 public:
  BlockedForNewThreads();
  ~BlockedForNewThreads();
  BlockedForNewThreads(const BlockedForNewThreads&) = delete;
  BlockedForNewThreads& operator=(const BlockedForNewThreads&) = delete;

 private:
  sigset_t saved_;
};

// A crash (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGQUIT) cannot run the
// cleanup, so its handler only puts the terminal back from what was prepared
// beforehand, then lets the signal take the course it had before (usually the
// program dies by it). A signal that was ignored stays ignored.
void installCrashHandlers();
// What the crash handlers restore: the settings of the terminal on standard
// input (none when null) and the bytes written to standard output that leave
// full-screen mode. Both are copied here, so the handler needs no allocation;
// the bytes are cut off after 512.
void setCrashRestore(const termios* settings, std::string_view bytes);
// Where those bytes go (standard output unless told): best a descriptor of
// the terminal opened non-blocking, since the handler waits for a terminal that
// takes nothing only a moment before it gives up.
void setCrashOutput(int descriptor);

}  // namespace zarkoven::signals
