# SPDX-License-Identifier: GPL-2.0-or-later
"""The real binary in a pseudo-terminal of this script's own, for what tmux
cannot set up: a window of 65535x65535, and a terminal that stops reading.

Usage: pty_game.py BINARY SCENARIO [ARGUMENT]
  huge            a 65535x65535 window: the menu, a move and SAIR as usual
  stalled SIGNAL  output stopped (as by Ctrl-S) while the game writes a frame:
                  the signal (INT as Ctrl-C, TERM, HUP, SEGV) still ends it
Environment: TERM, TERMINFO and LANG as the game should see them.
"""

import fcntl
import os
import select
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

# Generous, so that no load on the machine makes a working game fail; a game
# that hangs still fails, only later.
LIMIT = 60


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


class Game:
    def __init__(self, binary, rows, columns):
        self.master, self.slave = os.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        env = dict(os.environ, ZARKOVEN_AUDIO="none")
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)

        def become_session():
            os.setsid()
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        self.errors = tempfile.TemporaryFile()
        self.proc = subprocess.Popen(
            [binary, "-nosound", "-nointro"],
            stdin=self.slave,
            stdout=self.slave,
            stderr=self.errors,
            env=env,
            preexec_fn=become_session,
        )
        self.output = b""

    def read_until(self, text, since=0):
        """Reads the game's output until it holds the text (UTF-8) from the
        offset `since` on."""
        wanted = text.encode()
        deadline = time.monotonic() + LIMIT
        while wanted not in self.output[since:]:
            if time.monotonic() > deadline:
                fail("timed out waiting for %r; the game wrote %r" % (text, self.output[-300:]))
            ready, _, _ = select.select([self.master], [], [], 0.1)
            if not ready and self.proc.poll() is not None:
                fail("the game ended (status %d) before %r: %s" % (self.proc.returncode, text, self.stderr()))
            if ready:
                try:
                    self.output += os.read(self.master, 65536)
                except OSError:
                    fail("the terminal closed before %r; status %s" % (text, self.proc.poll()))

    def type(self, keys):
        os.write(self.master, keys)

    def waiting_input(self):
        """Bytes typed that the game has not read yet."""
        return struct.unpack("i", fcntl.ioctl(self.slave, termios.FIONREAD, b"\0\0\0\0"))[0]

    def wait_end(self):
        """The status once the game has ended, reading what it writes meanwhile."""
        deadline = time.monotonic() + LIMIT
        while self.proc.poll() is None:
            if time.monotonic() > deadline:
                fail("the game did not end")
            ready, _, _ = select.select([self.master], [], [], 0.1)
            if ready:
                self.output += os.read(self.master, 65536)
        return self.proc.returncode

    def stderr(self):
        self.errors.seek(0)
        return self.errors.read().decode(errors="replace")

    def line_mode_restored(self):
        lflag = termios.tcgetattr(self.slave)[3]
        return bool(lflag & termios.ICANON) and bool(lflag & termios.ECHO)

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        os.close(self.master)
        os.close(self.slave)


def to_menu(game):
    game.read_until("Pressione qualquer tecla")
    game.type(b"\r")
    game.read_until("SAIR")


def huge(binary):
    game = Game(binary, 65535, 65535)
    try:
        to_menu(game)
        # The cursor moves to SAIR, the last entry: Enter there ends the game.
        drawn = len(game.output)
        game.type(b"\x1b[A")
        game.read_until("\u25ba", drawn)
        game.type(b"\r")
        status = game.wait_end()
        if status != 0:
            fail("65535x65535: status %d: %s" % (status, game.stderr()))
    finally:
        game.close()


def stalled(binary, name):
    game = Game(binary, 24, 80)
    try:
        to_menu(game)
        # The terminal takes no more output; a Down makes the game draw.
        termios.tcflow(game.slave, termios.TCOOFF)
        game.type(b"\x1b[B")
        deadline = time.monotonic() + LIMIT
        while game.waiting_input() > 0:
            if time.monotonic() > deadline:
                fail("the game never read the Down")
            time.sleep(0.01)
        started = time.monotonic()
        if name == "INT":
            game.type(b"\x03")
        else:
            game.proc.send_signal(getattr(signal, "SIG" + name))
        status = game.wait_end()
        print("SIG%s ended the game in %.2f s" % (name, time.monotonic() - started))
        # A crash ends as the signal's previous handler has it (a sanitizer's
        # report, say), whatever its status; the others as the game always
        # ends on them.
        expected = 0 if name == "INT" else -getattr(signal, "SIG" + name)
        if name != "SEGV" and status != expected:
            fail("SIG%s: status %d, expected %d: %s" % (name, status, expected, game.stderr()))
        if not game.line_mode_restored():
            fail("SIG%s: line mode and echo were not restored" % name)
    finally:
        termios.tcflow(game.slave, termios.TCOON)
        game.close()


def main():
    binary, scenario = sys.argv[1], sys.argv[2]
    if scenario == "huge":
        huge(binary)
    elif scenario == "stalled":
        stalled(binary, sys.argv[3])
    else:
        fail("no scenario " + scenario)


main()
