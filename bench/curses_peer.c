// SPDX-License-Identifier: GPL-2.0-or-later
/* The bench's peer: the smallest ncurses program that does what the game's
 * start and main menu do. It shows the same prompt, then on any key a menu of
 * seven entries in a frame with a cursor that Up and Down move; Enter ends it.
 * Its figures are the yardstick for the game's. */

#include <curses.h>
#include <locale.h>

static const char *const entries[] = {"STATUS", "LUTAR", "SHOP", "ITEM", "SALVAR", "ABRIR", "SAIR"};
enum { ENTRIES = 7 };

static void draw_cursor(int at, int glyph) { mvaddch(2 * at + 2, 2, glyph); }

int main(void) {
  setlocale(LC_ALL, "");
  initscr();
  cbreak();
  noecho();
  keypad(stdscr, TRUE);
  /* The bench types the cursor keys as a terminal in normal mode sends them. */
  define_key("\033[A", KEY_UP);
  define_key("\033[B", KEY_DOWN);
  curs_set(0);
  mvaddstr(0, 0, "Pressione qualquer tecla para iniciar (ou ESC para sair)...");
  refresh();
  if (getch() == 27) {
    endwin();
    return 0;
  }
  erase();
  box(stdscr, 0, 0);
  for (int i = 0; i < ENTRIES; ++i) mvaddstr(2 * i + 2, 4, entries[i]);
  int at = 0;
  draw_cursor(at, '>');
  refresh();
  for (;;) {
    const int key = getch();
    if (key == '\n' || key == '\r' || key == KEY_ENTER || key == ERR) break;
    if (key != KEY_UP && key != KEY_DOWN) continue;
    draw_cursor(at, ' ');
    at = (at + (key == KEY_DOWN ? 1 : ENTRIES - 1)) % ENTRIES;
    draw_cursor(at, '>');
    refresh();
  }
  endwin();
  return 0;
}
