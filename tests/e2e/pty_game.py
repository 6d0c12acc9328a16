# SPDX-License-Identifier: GPL-2.0-or-later
"""The real binary in a pseudo-terminal of this script's own, for what tmux
cannot set up: a window of 65535x65535, and a terminal that stops reading.

Usage: pty_game.py BINARY SCENARIO [ARGUMENT]
  huge            a 65535x65535 window: the menu, a move and SAIR as usual
  stalled SIGNAL  output stopped (as by Ctrl-S) while the game writes a frame:
                  the signal (INT as Ctrl-C, TERM, HUP, SEGV) still ends it
  resize WAV      resizes while the opening's tunes play (recorded in WAV):
                  each shows before the next tune but one begins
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
    def __init__(self, binary, rows, columns, arguments=("-nosound", "-nointro"), audio="none"):
        self.master, self.slave = os.openpty()
        self.resize(rows, columns)
        env = dict(os.environ, ZARKOVEN_AUDIO=audio)
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)

        def become_session():
            os.setsid()
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        self.errors = tempfile.TemporaryFile()
        self.proc = subprocess.Popen(
            [binary, *arguments],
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

    def resize(self, rows, columns):
        """The window's new size; the game has its SIGWINCH once this returns."""
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))

    def read_some(self):
        """Whatever the game has written, waiting a moment for it."""
        ready, _, _ = select.select([self.master], [], [], 0.05)
        if ready:
            self.output += os.read(self.master, 65536)
        elif self.proc.poll() is not None:
            fail("the game ended (status %d): %s" % (self.proc.returncode, self.stderr()))

    def stop(self):
        """Stops the game and waits until it has stopped."""
        self.proc.send_signal(signal.SIGSTOP)
        os.waitpid(self.proc.pid, os.WUNTRACED)

    def written_so_far(self):
        """Reads all that the game wrote before now: a mark written to its
        terminal after it comes out after all of it."""
        self.marks = getattr(self, "marks", 0) + 1
        mark = "\x1b]2;zk-mark-%d\x1b\\" % self.marks
        os.write(self.slave, mark.encode())
        self.read_until(mark, len(self.output))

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


def wav_size(path):
    try:
        return os.stat(path).st_size
    except FileNotFoundError:
        return 0


def resize(binary, wav):
    """A resize while the game waits out a tune is answered in that wait: the
    notice, and the picture again, come before the game has begun the tune
    after the next one. The recording holds each tune from the moment it
    starts, and a mark written to the terminal orders what the game wrote
    against it, so that no tune's length is relied on: however slow the
    machine, a game that answers at once passes, and one that answers only
    when the tunes are over fails."""
    game = Game(binary, 24, 80, arguments=(), audio="wav:" + wav)
    try:
        game.read_until("Pressione qualquer tecla")
        game.type(b"\r")
        deadline = time.monotonic() + LIMIT
        while wav_size(wav) <= 44:
            if time.monotonic() > deadline:
                fail("the opening's first tune never began")
            game.read_some()
        for rows, columns, shown in ((20, 60, "Tamanho atual: 60x20."), (24, 80, "\u00b7")):
            # The signal is the game's before the recording grows again, so
            # it is answered in the wait of this tune or of the next one.
            recorded = wav_size(wav)
            since = len(game.output)
            game.resize(rows, columns)
            tunes_begun = 0
            deadline = time.monotonic() + LIMIT
            while shown.encode() not in game.output[since:]:
                if time.monotonic() > deadline:
                    fail("the %dx%d resize never showed" % (columns, rows))
                game.read_some()
                if wav_size(wav) != recorded:
                    recorded = wav_size(wav)
                    tunes_begun += 1
                if tunes_begun >= 2:
                    game.stop()
                    game.written_so_far()
                    if shown.encode() not in game.output[since:]:
                        fail("the %dx%d resize showed only after the tune it came in and the next"
                             % (columns, rows))
                    game.proc.send_signal(signal.SIGCONT)
    finally:
        game.close()


def main():
    binary, scenario = sys.argv[1], sys.argv[2]
    if scenario == "huge":
        huge(binary)
    elif scenario == "stalled":
        stalled(binary, sys.argv[3])
    elif scenario == "resize":
        resize(binary, sys.argv[3])
    else:
        fail("no scenario " + scenario)


main()
