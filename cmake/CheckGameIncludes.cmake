# Fails when a source file reaches past the layer it belongs to. The game (code/), its screens and
# overlays (screens/, controls/), the headless app (app/shared/) and the plain platform layers
# (platform/core/, platform/display/, platform/headless/) never include, in either the <> or the ""
# form:
#   - a library the game keeps behind the platform: SDL, Box2D, curl, emscripten, X11, ALSA;
#   - a server or database library: cpp-httplib, Boost.Beast, Boost.Asio, SQLite, libpqxx, libpq;
#   - a backend: platform/sdl/, platform/web/, platform/physics/box2d/, platform/net/curl/, and
#     platform/headless/, which app/shared/ and the plain platform layers may include with "".
# Beyond that, the game never includes its screens, its overlays or the app; the screens and the
# overlays include nothing of the game but its contexts (code/GameContexts.h and the two plain
# headers it is made of, code/RunConfig.h and code/RaceShared.h), nor each other, nor the app; no
# file under platform/ includes the game, its screens, its overlays or the app. The headers of
# those libraries sit in /usr/include, where every target can see them, so only a look at the
# sources keeps them out.
#
#   cmake -DSOURCE_DIR=<tree> -P CheckGameIncludes.cmake

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "CheckGameIncludes: pass -DSOURCE_DIR=<tree>")
endif()

set(library_prefixes SDL box2d/ curl/ emscripten X11/ alsa/
    httplib\\.h boost/beast boost/asio sqlite3\\.h pqxx/ libpq-fe\\.h)
set(backend_folders platform/sdl/ platform/web/ platform/headless/ platform/physics/box2d/ platform/net/curl/)
list(JOIN library_prefixes "|" libraries)
list(JOIN backend_folders "|" backends)
# A library's header right after the opening < or "; a backend's folder anywhere in the path.
set(backend_headers "[<\"](${libraries})|${backends}")
set(game_folders "\"(code|controls|screens|app)/")
set(screen_view "code/(GameContexts|RunConfig|RaceShared)\\.h\"")

set(violations "")
function(check_folder folder forbidden)
  file(GLOB_RECURSE files LIST_DIRECTORIES false "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  foreach(file IN LISTS files)
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS lines)
      if(line MATCHES "${forbidden}" AND NOT (ARGN AND line MATCHES "${ARGN}"))
        file(RELATIVE_PATH rel "${SOURCE_DIR}" "${file}")
        string(STRIP "${line}" line)
        list(APPEND violations "${rel}: ${line}")
      endif()
    endforeach()
  endforeach()
  set(violations "${violations}" PARENT_SCOPE)
endfunction()

check_folder(code "${backend_headers}|\"(controls|screens|app)/")
check_folder(controls "${backend_headers}|\"(code|controls|screens|app)/" "${screen_view}|\"controls/")
check_folder(screens "${backend_headers}|\"(code|controls|screens|app)/" "${screen_view}|\"screens/")
check_folder(app/shared "${backend_headers}" "\"platform/headless/")
foreach(layer platform/core platform/display platform/headless)
  check_folder(${layer} "${backend_headers}|${game_folders}" "\"platform/headless/")
endforeach()
check_folder(platform "${game_folders}")

if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "These includes cross a layer of the game (see docs/architecture.md):\n  ${text}")
endif()
