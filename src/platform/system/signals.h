#pragma once

#include <functional>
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

}  // namespace zarkoven::signals
