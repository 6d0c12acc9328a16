// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

namespace zarkoven::signals {

// A signal may be delivered to any thread (the audio library has its own), so
// besides its flag each handler writes a byte to a pipe that the waits watch.
void openWakePipe();
// Async-signal-safe; keeps errno.
void wake();

}  // namespace zarkoven::signals
