#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The layer check itself: a tree that keeps the layers passes, and each kind of
# include that breaks them fails with the file named.
set -u
script=$(readlink -f "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

tree() {
  rm -rf "$work/src"
  mkdir -p "$work"/src/{platform/terminal,platform/web,console,game,frame,character,battle,shop,savegame,app}
  echo '#include <string>' >"$work/src/platform/platform.h"
  printf '#include <termios.h>\n#include "platform/platform.h"\n' >"$work/src/platform/terminal/terminal.cpp"
  printf '#include <cmath>\n#include "platform/platform.h"\n' >"$work/src/console/console.cpp"
  printf '#include <emscripten.h>\n#include "platform/raster/picture.h"\n' >"$work/src/platform/web/page.cpp"
  echo '#include "console/console.h"' >"$work/src/game/game.cpp"
  echo '#include "game/game.h"' >"$work/src/character/item_menu.cpp"
  printf '#include "game/game.h"\n#include "character/item_menu.h"\n#include "battle/damage.h"\n' \
    >"$work/src/battle/battle.cpp"
  printf '#include <cstdio>\n#include "frame/startup.h"\n#include "platform/terminal/terminal.h"\n' \
    >"$work/src/app/main.cpp"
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
)
for c in "${cases[@]}"; do
  IFS='|' read -r file line what <<<"$c"
  tree
  echo "$line" >>"$work/$file"
  expect fail "$what" "${file#src/}"
done
echo "ok"
