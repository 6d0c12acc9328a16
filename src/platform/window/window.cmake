# SPDX-License-Identifier: GPL-2.0-or-later
# The window front end: SDL's video, opened at run time, the display probe and
# the window's keys; its picture is the shared raster's.
file(GLOB ZARKOVEN_WINDOW_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_library(zarkoven_window STATIC ${ZARKOVEN_WINDOW_SOURCES})
target_link_libraries(zarkoven_window PUBLIC zarkoven_system zarkoven_raster)
target_include_directories(zarkoven_window PRIVATE ${SDL2_INCLUDE_DIRS})
target_compile_options(zarkoven_window PRIVATE ${SDL2_CFLAGS_OTHER})
