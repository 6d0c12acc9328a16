# SPDX-License-Identifier: GPL-2.0-or-later
"""Reads tmux's capture-pane -e output on standard input and prints the screen
as text, with what the terminal drew through its alternate character set
(between SO and SI) as the code page 437 glyphs those letters stand for."""

import re
import sys

DRAWN = dict(zip("lkmjqxtuwvn0a+,~", "┌┐└┘─│├┤┬┴┼█▒►◄·"))

alternate = False
for line in sys.stdin.read().split("\n"):
    text = ""
    for part in re.split(r"(\x1b\[[0-9;:]*m|\x0e|\x0f)", line):
        if part == "\x0e":
            alternate = True
        elif part == "\x0f":
            alternate = False
        elif not part.startswith("\x1b"):
            text += "".join(DRAWN.get(ch, ch) for ch in part) if alternate else part
    print(text.rstrip())
