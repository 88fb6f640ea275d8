# Runs the include check on the small tree beside this script and fails unless the check refuses
# the tree and names exactly the includes listed below: each one crosses a layer, while the one
# include of the tree left off the list is one its layer may make (app/shared/ including its own
# headless backend).
#
#   cmake -P CrossingIsRefused.cmake

set(expected
  [[code/Physics.cpp: #include <box2d/box2d.h>]]
  [[code/Viewport.cpp: #include "platform/web/WebStorage.h"]]
  [[code/Viewport.cpp: #include <platform/web/WebPage.h>]]
  [[code/Viewport.cpp: #include <emscripten.h>]]
  [[code/Viewport.cpp: #include "emscripten/fetch.h"]]
  [[code/Viewport.cpp: #include <X11/Xlib.h>]]
  [[screens/Grid.h: #include "code/Main.h"]]
  [[screens/SoundMenu.cpp: #include <alsa/asoundlib.h>]]
  [[app/shared/ScoreServer.cpp: #include "httplib.h"]]
  [[app/shared/ScoreServer.cpp: #include <httplib.h>]]
  [[app/shared/ScoreServer.cpp: #include <boost/beast/http.hpp>]]
  [[app/shared/ScoreServer.cpp: #include <boost/asio.hpp>]]
  [[platform/core/ScoreDatabase.cpp: #include <sqlite3.h>]]
  [[platform/core/ScoreDatabase.cpp: #include <pqxx/pqxx>]]
  [[platform/core/ScoreDatabase.cpp: #include <libpq-fe.h>]]
)

execute_process(
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_CURRENT_LIST_DIR}/crossing
          -P ${CMAKE_CURRENT_LIST_DIR}/../../cmake/CheckGameIncludes.cmake
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
  message(FATAL_ERROR "The include check passed a tree that crosses its layers:\n${output}")
endif()

# The check lists each crossing include on a line of its own, as "<file>: <include line>".
string(REGEX MATCHALL "\n[ ]+[^ \n][^\n]*: *#[ \t]*include[^\n]*" found "${output}")
set(reported "")
foreach(line IN LISTS found)
  string(STRIP "${line}" line)
  list(APPEND reported "${line}")
endforeach()

set(missing ${expected})
list(REMOVE_ITEM missing ${reported})
set(unexpected ${reported})
list(REMOVE_ITEM unexpected ${expected})
set(problems "")
if(missing)
  list(JOIN missing "\n  " missing)
  string(APPEND problems "The include check did not name:\n  ${missing}\n")
endif()
if(unexpected)
  list(JOIN unexpected "\n  " unexpected)
  string(APPEND problems "The include check named, beyond those expected:\n  ${unexpected}\n")
endif()
if(problems)
  message(FATAL_ERROR "${problems}Its output:\n${output}")
endif()
