# The browser build: Debian's emscripten, with the libraries build-web.sh made from Debian's
# sources (FROSTWHEEL_WEB_LIBS, their install prefix). Use through scripts/build-web.sh.
if(NOT EMSCRIPTEN_ROOT_PATH)
  set(EMSCRIPTEN_ROOT_PATH /usr/share/emscripten)
endif()
include(${EMSCRIPTEN_ROOT_PATH}/cmake/Modules/Platform/Emscripten.cmake)

set(FROSTWHEEL_WEB ON CACHE BOOL "Build the page for the browser" FORCE)
# The game throws and catches (bad assets, bad input): emscripten leaves exceptions off unless
# every object and the link ask for them.
# Its libc++ lacks the floating std::from_chars the game reads numbers with: a header of the
# web backend supplies it ahead of every source.
get_filename_component(FW_WEB_SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(CMAKE_CXX_FLAGS_INIT "-fexceptions -include ${FW_WEB_SOURCE_DIR}/platform/web/compat/FloatingFromChars.h")
set(CMAKE_C_FLAGS_INIT "")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions")
# Only the libraries built for the web are found, never the machine's own.
if(FROSTWHEEL_WEB_LIBS)
  list(APPEND CMAKE_FIND_ROOT_PATH ${FROSTWHEEL_WEB_LIBS})
endif()
