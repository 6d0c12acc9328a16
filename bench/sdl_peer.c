// SPDX-License-Identifier: GPL-2.0-or-later
/* The window's peer: the smallest SDL 2 program that does what the game's
 * window does at its start and main menu, drawing on the window's own surface
 * with the CPU as the game does. It shows a prompt of the same length in the
 * same row of a 640x400 window; on any key it draws a menu whose cursor sits
 * in the same cells as the game's, and Up and Down move it by repainting only
 * the two cells that change and updating only their rectangles. Enter (or the
 * window's close) ends it. No font is read: its glyphs are two made here. */

#include <SDL.h>
#include <string.h>

enum { WIDTH = 640, HEIGHT = 400, CELL_W = 8, CELL_H = 16, ENTRIES = 7, PROMPT_ROW = 13 };
enum { PROMPT_LENGTH = 59 };

static Uint8 cursor[CELL_H];
static Uint8 letter[CELL_H];
static const Uint8 blank[CELL_H];

static void make_glyphs(void) {
  /* A triangle pointing right, as the game's cursor, and a box for a letter. */
  for (int y = 0; y < CELL_H; ++y) {
    const int d = y < 8 ? y : 15 - y;
    cursor[y] = (Uint8)(y >= 2 && y <= 13 ? (0xFF << (7 - d)) & 0xFE : 0);
    letter[y] = (Uint8)(y >= 3 && y <= 12 ? (y == 3 || y == 12 ? 0x7C : 0x44) : 0);
  }
}

/* One cell, as the game draws one: each dot of the glyph's row a pixel. */
static SDL_Rect draw_cell(SDL_Surface *surface, int row, int column, const Uint8 *glyph, Uint32 fg,
                          Uint32 bg) {
  SDL_Rect rect = {(column - 1) * CELL_W, (row - 1) * CELL_H, CELL_W, CELL_H};
  for (int y = 0; y < CELL_H; ++y) {
    Uint32 *pixel = (Uint32 *)((Uint8 *)surface->pixels + (rect.y + y) * surface->pitch) + rect.x;
    unsigned bits = glyph[y];
    for (int x = 0; x < CELL_W; ++x, bits <<= 1) *pixel++ = (bits & 0x80) ? fg : bg;
  }
  return rect;
}

static int menu_row(int at) { return 2 * at + 2; }

int main(int argc, char **argv) {
  (void)argc;
  (void)argv;
  /* The window's own surface, drawn by the CPU, as the game's. */
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window *window = SDL_CreateWindow("ZARKOVEN-PEER", SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, WIDTH, HEIGHT, 0);
  SDL_Surface *surface = window ? SDL_GetWindowSurface(window) : NULL;
  if (!surface || surface->format->BytesPerPixel != 4) return 1;
  make_glyphs();
  const Uint32 grey = SDL_MapRGB(surface->format, 0xAA, 0xAA, 0xAA);
  const Uint32 white = SDL_MapRGB(surface->format, 0xFF, 0xFF, 0xFF);
  const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
  SDL_FillRect(surface, NULL, black);
  for (int column = 1; column <= PROMPT_LENGTH; ++column) {
    draw_cell(surface, PROMPT_ROW, column, letter, grey, black);
  }
  SDL_UpdateWindowSurface(window);

  int at = -1;
  SDL_Event event;
  while (SDL_WaitEvent(&event)) {
    if (event.type == SDL_QUIT) break;
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
      SDL_UpdateWindowSurface(window);
      continue;
    }
    if (event.type != SDL_KEYDOWN) continue;
    const SDL_Keycode key = event.key.keysym.sym;
    if (at < 0) {
      if (key == SDLK_ESCAPE) break;
      /* The menu: a frame's sides and seven entries of six letters. */
      SDL_FillRect(surface, NULL, black);
      for (int row = 1; row <= 15; ++row) {
        draw_cell(surface, row, 1, letter, white, black);
        draw_cell(surface, row, 12, letter, white, black);
      }
      for (int i = 0; i < ENTRIES; ++i) {
        for (int column = 4; column < 10; ++column) {
          draw_cell(surface, menu_row(i), column, letter, white, black);
        }
      }
      at = 0;
      draw_cell(surface, menu_row(at), 2, cursor, white, black);
      SDL_UpdateWindowSurface(window);
      continue;
    }
    if (key == SDLK_RETURN) break;
    if (key != SDLK_UP && key != SDLK_DOWN) continue;
    SDL_Rect changed[2];
    changed[0] = draw_cell(surface, menu_row(at), 2, blank, white, black);
    at = (at + (key == SDLK_DOWN ? 1 : ENTRIES - 1)) % ENTRIES;
    changed[1] = draw_cell(surface, menu_row(at), 2, cursor, white, black);
    SDL_UpdateWindowSurfaceRects(window, changed, 2);
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
