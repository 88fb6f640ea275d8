# Fails when a source file reaches past the layer it belongs to: the game (code/), its screens
# and overlays (screens/, controls/) and the headless app never include SDL, Box2D, curl or a
# backend; the game never includes its screens or the app; the screens see the game only through
# its contexts; the platform never includes the game. The headers of those libraries sit in
# /usr/include, where every target can see them, so only a look at the sources keeps them out.
#
#   cmake -DSOURCE_DIR=<tree> -P CheckGameIncludes.cmake

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "CheckGameIncludes: pass -DSOURCE_DIR=<tree>")
endif()

set(backend_headers "<SDL|\"SDL|<box2d/|\"box2d/|<curl/|platform/sdl/|platform/headless/|platform/physics/box2d/|platform/net/curl/")
set(game_folders "\"(code|controls|screens|app)/")
set(screen_view "code/(GameContexts|MainShared|BodyTag)\\.h\"")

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
