// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// speech-dispatcher's client library, libspeechd, opened at run time and only
// under -speech, as SDL is: a game without it never maps the library, and the
// game builds without its development package. The few functions the game
// calls are declared here from the library's documented interface (its
// libspeechd.h): the connection is only ever handled through a pointer, and
// its enumerations are C enums, passed as int.

namespace zarkoven::speech {

// The library's SPDConnection, never looked into.
struct Connection;

// SPDConnectionMode: one connection used by one thread, no thread of the
// library's own.
inline constexpr int kModeSingle = 0;
// SPDPriority "message": spoken after the messages before it, never cut short
// by the next one (unlike "text", which only the latest of is spoken).
inline constexpr int kPriorityMessage = 2;
// SPDPunctuation "none": the punctuation only shapes the voice.
inline constexpr int kPunctuationNone = 1;

struct Functions {
  // spd_open2: with a null address, the address every client takes
  // (SPEECHD_ADDRESS, or the user's own socket), starting the server there
  // when `autospawn` and none runs yet; null on failure, with a message the
  // caller frees.
  Connection* (*open2)(const char* clientName, const char* connectionName, const char* userName,
                       int mode, const void* address, int autospawn, char** error) = nullptr;
  void (*close)(Connection* connection) = nullptr;
  // Each returns -1 on failure (a connection that is gone), else 0 or, for
  // say, the message's number.
  int (*say)(Connection* connection, int priority, const char* text) = nullptr;
  int (*cancel)(Connection* connection) = nullptr;
  int (*setLanguage)(Connection* connection, const char* language) = nullptr;
  int (*setPunctuation)(Connection* connection, int punctuation) = nullptr;
  // Every function above is there.
  bool bound = false;
};

// The installed libspeechd's functions, bound by name the first time they are
// asked for; `bound` false when the library or one of them is missing.
const Functions& functions();

// The library's soname, for the line that says it is missing.
inline constexpr const char* kLibraryName = "libspeechd.so.2";

}  // namespace zarkoven::speech
