# SPDX-License-Identifier: GPL-2.0-or-later
# The game as one web page (make web): the game library, the shared parts a
# browser can run (the raster, the clock, the random source, the silent
# speaker) and the page's own, compiled to WebAssembly by Emscripten, with the
# console font put into the code and the code into the page.

set(ZARKOVEN_WEB_DIR ${CMAKE_CURRENT_LIST_DIR})

# The page's pieces that need no browser (its keys, its query string, its
# files in the browser's storage), in the page and in the native tests.
add_library(zarkoven_web_pieces STATIC
  ${ZARKOVEN_WEB_DIR}/keys.cpp ${ZARKOVEN_WEB_DIR}/query.cpp ${ZARKOVEN_WEB_DIR}/storage.cpp)
target_link_libraries(zarkoven_web_pieces PUBLIC zarkoven_screen)
if(NOT EMSCRIPTEN)
  # The query's seed is read as the native game reads it.
  target_link_libraries(zarkoven_web_pieces PUBLIC zarkoven_system)
  return()
endif()

# The font is read at build time by the shared PSF reader, in a small
# tool built with the machine's own compiler.
find_program(ZARKOVEN_HOST_CXX NAMES c++ g++ clang++ REQUIRED)
set(font_tool ${CMAKE_BINARY_DIR}/zarkoven_embed_font)
set(font_tool_sources ${ZARKOVEN_WEB_DIR}/embed_font.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/raster/font.cpp ${CMAKE_SOURCE_DIR}/src/platform/cp437.cpp)
add_custom_command(OUTPUT ${font_tool}
  COMMAND ${ZARKOVEN_HOST_CXX} -std=c++20 -O1 -I${CMAKE_SOURCE_DIR}/src ${font_tool_sources}
    -ldl -o ${font_tool}
  DEPENDS ${font_tool_sources} ${CMAKE_SOURCE_DIR}/src/platform/raster/font.h
  COMMENT "Building the font tool with ${ZARKOVEN_HOST_CXX}")
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/console_font.cpp
  COMMAND ${font_tool} ${ZARKOVEN_CONSOLE_FONT} ${CMAKE_BINARY_DIR}/console_font.cpp
  DEPENDS ${font_tool} ${ZARKOVEN_CONSOLE_FONT}
  COMMENT "Putting the console font into the page")

add_executable(zarkoven_web
  ${CMAKE_SOURCE_DIR}/src/app/web_main.cpp
  ${ZARKOVEN_WEB_DIR}/browser_storage.cpp ${ZARKOVEN_WEB_DIR}/page.cpp
  ${ZARKOVEN_WEB_DIR}/web_speaker.cpp ${CMAKE_BINARY_DIR}/console_font.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/audio/speakers.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/system/system_clock.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/system/system_random.cpp)
target_link_libraries(zarkoven_web PRIVATE zarkoven_app zarkoven_web_pieces zarkoven_raster)
set_target_properties(zarkoven_web PROPERTIES OUTPUT_NAME zarkoven SUFFIX .js)
# Small rather than fast: the game does little, and the page is downloaded.
target_compile_options(zarkoven_web PRIVATE -Oz)
target_compile_options(zarkoven_game PRIVATE -Oz)
target_compile_options(zarkoven_app PRIVATE -Oz)
target_compile_options(zarkoven_screen PRIVATE -Oz)
target_compile_options(zarkoven_raster PRIVATE -Oz)
target_compile_options(zarkoven_web_pieces PRIVATE -Oz)
# The memory: the least the whole game plays in (1 MiB of it the picture;
# 1.125 MiB is too little), in 64 KiB pages, and room to grow should anything
# ever need more.
target_link_options(zarkoven_web PRIVATE
  -Oz -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sSINGLE_FILE -sENVIRONMENT=web -sFILESYSTEM=0
  -sMALLOC=emmalloc -sINITIAL_MEMORY=1310720 -sTOTAL_STACK=65536 -sALLOW_MEMORY_GROWTH=1
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=stringToUTF8,lengthBytesUTF8)

# The page: its template with the script (and in it the WebAssembly) inlined.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/zarkoven.html
  COMMAND ${CMAKE_COMMAND} -DPAGE=${ZARKOVEN_WEB_DIR}/page.html
    -DSCRIPT=${CMAKE_BINARY_DIR}/zarkoven.js -DOUTPUT=${CMAKE_BINARY_DIR}/zarkoven.html
    -P ${ZARKOVEN_WEB_DIR}/inline_script.cmake
  DEPENDS zarkoven_web ${ZARKOVEN_WEB_DIR}/page.html ${ZARKOVEN_WEB_DIR}/inline_script.cmake
  COMMENT "Writing zarkoven.html")
add_custom_target(zarkoven_page ALL DEPENDS ${CMAKE_BINARY_DIR}/zarkoven.html)
