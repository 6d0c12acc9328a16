# SPDX-License-Identifier: GPL-2.0-or-later
# The picture of the text screen, shared by the window and the page: cells to
# pixels in the console font, where the picture goes in a drawable, and the
# banner console. The font file's reader (gzip through zlib opened at run
# time) is for the native builds; the page carries its font in its code.
set(ZARKOVEN_RASTER_DIR ${CMAKE_CURRENT_LIST_DIR})
add_library(zarkoven_raster STATIC
  ${ZARKOVEN_RASTER_DIR}/picture.cpp ${ZARKOVEN_RASTER_DIR}/banner_console.cpp)
target_link_libraries(zarkoven_raster PUBLIC zarkoven_screen)
# The configured console font is the one the native window looks for first at
# run time.
target_compile_definitions(zarkoven_raster PUBLIC
  ZARKOVEN_CONSOLE_FONT_PATH="${ZARKOVEN_CONSOLE_FONT}")
if(NOT EMSCRIPTEN)
  target_sources(zarkoven_raster PRIVATE ${ZARKOVEN_RASTER_DIR}/font.cpp)
  target_link_libraries(zarkoven_raster PRIVATE ${CMAKE_DL_LIBS})
endif()
