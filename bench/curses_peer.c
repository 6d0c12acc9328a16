// SPDX-License-Identifier: GPL-2.0-or-later
/* The bench's peer: the smallest ncurses program that does what the game's
 * start and main menu do. It shows the same prompt, then on any key the
 * screen in MENU-FILE (the game's main menu, one row of text a line) with the
 * same cursor glyph, which Up and Down move over the seven entries as the
 * game's menu convention places it; Enter ends it. Given FG and BG, the menu
 * is drawn in that colour pair, as the game draws it. Its figures are the
 * yardstick for the game's.
 *
 * Usage: zarkoven_curses_peer MENU-FILE [FG BG] */

#include <curses.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { ENTRIES = 7, ROWS = 25, ROW_BYTES = 512 };

static const char *const glyph = "\u25BA";
static char menu[ROWS][ROW_BYTES];
static int menu_rows;

static int read_menu(const char *path) {
  FILE *in = fopen(path, "r");
  if (in == NULL) return 0;
  while (menu_rows < ROWS && fgets(menu[menu_rows], ROW_BYTES, in) != NULL) {
    menu[menu_rows][strcspn(menu[menu_rows], "\n")] = '\0';
    ++menu_rows;
  }
  fclose(in);
  return menu_rows > 0;
}

/* The entry's row, the frame's first inner column. */
static void draw_cursor(int at, const char *text) { mvaddstr(2 * at + 1, 1, text); }

int main(int argc, char **argv) {
  if ((argc != 2 && argc != 4) || !read_menu(argv[1])) {
    fprintf(stderr, "usage: %s MENU-FILE [FG BG]\n", argv[0]);
    return 2;
  }
  setlocale(LC_ALL, "");
  initscr();
  cbreak();
  noecho();
  keypad(stdscr, TRUE);
  /* The bench types the cursor keys as a terminal in normal mode sends them. */
  define_key("\033[A", KEY_UP);
  define_key("\033[B", KEY_DOWN);
  curs_set(0);
  const int coloured = argc == 4 && has_colors();
  /* The prompt in the terminal's own colours, as the game prints it. */
  if (coloured) {
    start_color();
    use_default_colors();
  }
  mvaddstr(0, 0, "Pressione qualquer tecla para iniciar (ou ESC para sair)...");
  refresh();
  if (getch() == 27) {
    endwin();
    return 0;
  }
  /* The whole menu is of one colour pair, blanks included: as curses' own
   * default pair it is set once, not around every change. */
  if (coloured) assume_default_colors(atoi(argv[2]), atoi(argv[3]));
  erase();
  for (int row = 0; row < menu_rows; ++row) mvaddstr(row, 0, menu[row]);
  int at = 0;
  refresh();
  for (;;) {
    const int key = getch();
    if (key == '\n' || key == '\r' || key == KEY_ENTER || key == ERR) break;
    if (key != KEY_UP && key != KEY_DOWN) continue;
    draw_cursor(at, " ");
    at = (at + (key == KEY_DOWN ? 1 : ENTRIES - 1)) % ENTRIES;
    draw_cursor(at, glyph);
    refresh();
  }
  endwin();
  return 0;
}
