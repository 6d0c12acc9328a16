# SPDX-License-Identifier: GPL-2.0-or-later
# The terminal front end: terminfo's entry, the display's bytes, the keys'
# decoding, the phases of the screen and the input loop.
find_package(PkgConfig REQUIRED)
pkg_check_modules(TINFO REQUIRED IMPORTED_TARGET tinfo)
file(GLOB ZARKOVEN_TERMINAL_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_library(zarkoven_terminal STATIC ${ZARKOVEN_TERMINAL_SOURCES})
target_link_libraries(zarkoven_terminal PUBLIC zarkoven_system PRIVATE PkgConfig::TINFO)
