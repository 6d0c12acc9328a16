#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The layer check itself: a tree that keeps the layers passes, and each kind of
# include that breaks them fails with the file named.
set -u
script=$(readlink -f "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# put FILE LINE...: FILE, under the tree, holds these lines.
put() {
  mkdir -p "$(dirname "$work/$1")"
  printf '%s\n' "${@:2}" >"$work/$1"
}

tree() {
  rm -rf "$work/src"
  put src/platform/platform.h '#include <string>' '#include "platform/text_screen.h"'
  put src/platform/terminal/terminal.cpp '#include <termios.h>' '#include "platform/platform.h"' \
    '#include "platform/terminal/keyboard.h"'
  put src/platform/window/sdl_window.cpp '#include <SDL.h>' '#include "platform/raster/picture.h"' \
    '#include "platform/sdl/sdl_library.h"' '#include "platform/system/signals.h"'
  put src/platform/raster/picture.cpp '#include <cstring>' '#include "platform/palette.h"' \
    '#include "platform/system/system_clock.h"'
  put src/platform/audio/sdl_speaker.cpp '#include <dlfcn.h>' '#include "platform/sdl/sdl_library.h"' \
    '#include "platform/system/signals.h"'
  put src/platform/web/page.cpp '#include <emscripten.h>' '#include "platform/raster/picture.h"' \
    '#include "platform/system/system_clock.h"'
  put src/platform/web/query.cpp '#include "platform/system/system_random.h"' \
    '#include "platform/audio/speakers.h"'
  put src/console/console.cpp '#include <cmath>' '#include "platform/platform.h"'
  put src/game/game.cpp '#include "console/console.h"'
  put src/character/item_menu.cpp '#include "game/game.h"'
  put src/battle/battle.cpp '#include "game/game.h"' '#include "character/item_menu.h"' \
    '#include "battle/damage.h"'
  put src/app/main.cpp '#include <cstdio>' '#include "frame/startup.h"' \
    '#include "platform/terminal/terminal.h"'
}

expect() {
  local want=$1 what=$2 out status
  out=$(bash "$script" "$work" 2>&1)
  status=$?
  if [ "$want" = pass ] && [ $status -ne 0 ]; then
    echo "FAIL: $what: refused a good tree: $out" >&2
    exit 1
  fi
  if [ "$want" = fail ]; then
    [ $status -ne 0 ] || { echo "FAIL: $what: not refused" >&2; exit 1; }
    grep -qF "$3" <<<"$out" || { echo "FAIL: $what: does not name $3: $out" >&2; exit 1; }
  fi
}

tree
expect pass "the layers as they should be"
rm -rf "$work/src/platform/raster"
expect pass "the raster before it has a folder"

# file|line added to it|what it shows|what the message names (the file unless given)
cases=(
  "src/console/boxes.h|#include \"game/hero_state.h\"|console includes game"
  "src/game/game.h|#include \"frame/startup.h\"|game includes a screen"
  "src/shop/shop.cpp|#include \"app/flow.h\"|a screen includes app"
  "src/shop/shop.cpp|#include \"battle/battle.h\"|a screen includes another screen"
  "src/character/item_menu.h|#include \"battle/battle.h\"|character includes battle"
  "src/battle/damage.cpp|#include <unistd.h>|an OS header in the game"
  "src/savegame/save.cpp|#include <sys/stat.h>|a sys header in the game"
  "src/frame/startup.cpp|#include <SDL.h>|a library header in the game"
  "src/console/music.cpp|#include <csignal>|the C signal header in the game"
  "src/game/game.cpp|#include <filesystem>|the file system behind the platform"
  "src/frame/intro.cpp|#include \"platform/terminal/terminal.h\"|the real platform in the game"
  "src/platform/platform.h|#include \"console/console.h\"|the interfaces include the console"
  "src/platform/terminal/terminal.cpp|#include \"game/game.h\"|the real platform includes the game"
  "src/platform/text_screen.h|#include <ncurses.h>|a library header in the interfaces"
  "src/battle/battle.cpp|#include <emscripten/html5.h>|Emscripten's header in the game"
  "src/frame/startup.cpp|#include \"platform/web/page.h\"|the web page in the game"
  "src/platform/web/page.cpp|#include \"savegame/save_record.h\"|the web page includes the game"
  "src/shop/shop.cpp|#include <cstdio>|the C files and streams in a screen"
  "src/console/numbers.cpp|#include <cstdlib>|the environment and exit in the console"
  "src/battle/battle.cpp|#include <chrono>|the clock behind the platform"
  "src/frame/startup.cpp|#include <locale>|a header no one thought of in the game"
  "src/game/game.cpp|#include <math.h>|the C form of an allowed header"
  "src/savegame/save.cpp|#include \"platform/raster/picture.h\"|a shared part in the game"
  "src/platform/palette.h|#include <iostream>|the standard streams in the interfaces"
  "src/platform/platform.h|#include \"platform/system/system_clock.h\"|the interfaces include a shared part"
  "src/platform/cp437.cpp|#include \"platform/terminal/charset.h\"|the interfaces include a front end"
  "src/platform/terminal/keys.cpp|#include \"platform/window/picture.h\"|the terminal includes the window"
  "src/platform/terminal/keys.cpp|#include \"platform/web/keys.h\"|the terminal includes the web page"
  "src/platform/window/sdl_window.cpp|#include \"platform/terminal/keyboard.h\"|the window includes the terminal"
  "src/platform/window/sdl_window.cpp|#include \"platform/web/page.h\"|the window includes the web page"
  "src/platform/web/page.h|#include \"platform/terminal/key_decoder.h\"|the web page includes the terminal"
  "src/platform/web/page.h|#include \"platform/window/banner_console.h\"|the web page includes the window"
  "src/platform/raster/picture.cpp|#include \"platform/terminal/terminal.h\"|the raster includes a front end"
  "src/platform/system/trace.cpp|#include \"platform/web/page.h\"|the system code includes a front end"
  "src/platform/web/page.cpp|#include \"platform/system/signals.h\"|the web page includes the POSIX signals"
  "src/platform/web/page.cpp|#include \"platform/audio/sdl_speaker.h\"|the web page includes SDL sound"
  "src/platform/web/page.cpp|#include \"platform/sdl/sdl_library.h\"|the web page includes SDL"
  "src/platform/braille/braille.cpp|#include \"platform/platform.h\"|a platform folder of no known kind|src/platform/braille/"
)
for c in "${cases[@]}"; do
  IFS='|' read -r file line what named <<<"$c"
  tree
  mkdir -p "$(dirname "$work/$file")"
  echo "$line" >>"$work/$file"
  expect fail "$what" "${named:-${file#src/}}"
done
echo "ok"
