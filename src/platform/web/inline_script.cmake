# SPDX-License-Identifier: GPL-2.0-or-later
# Writes OUTPUT: the page template PAGE with the script SCRIPT in place of
# its @ZARKOVEN_SCRIPT@ line. Usage: cmake -DPAGE=... -DSCRIPT=... -DOUTPUT=... -P inline_script.cmake
file(READ ${PAGE} page)
file(READ ${SCRIPT} script)
# Inside a script element, "</script" would end it early.
string(REPLACE "</script" "<\\/script" script "${script}")
string(FIND "${page}" "@ZARKOVEN_SCRIPT@" at)
if(at LESS 0)
  message(FATAL_ERROR "${PAGE} has no @ZARKOVEN_SCRIPT@ line")
endif()
string(REPLACE "@ZARKOVEN_SCRIPT@" "${script}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
