# Installing the game: `cmake --install build [--prefix DIR]` lays out
#   bin/frostwheel                  the launcher: starts the records server on 127.0.0.1, then the game
#   bin/frostwheel-sim              the scripted headless runner
#   libexec/frostwheel/frostwheel   the window game itself
#   libexec/frostwheel/frostwheel-curl.so   the runner's HTTP client, loaded only for a feed
#   libexec/frostwheel/frostwheel-server    the records server: the house feed and the records
#   share/frostwheel/assets/        catalogue, art, sounds, the house feed
#   share/applications, share/metainfo, share/icons/hicolor   the launcher entry, its metadata, icons
#   share/doc/frostwheel/copyright  the licence
# and `cpack -G DEB` (from the build folder) makes the Debian package of the same tree.

include(GNUInstallDirs)

set(FROSTWHEEL_VERSION 1.0.0)
set(FROSTWHEEL_APP_ID example.frostwheel.Frostwheel)
set(FW_INSTALL_LIBEXECDIR "${CMAKE_INSTALL_LIBEXECDIR}/frostwheel")
set(FW_INSTALL_ASSETSDIR "${CMAKE_INSTALL_DATADIR}/frostwheel/assets")

# The binaries find their assets from where they run (platform/AssetFolder.cpp): the installed
# layout relative to themselves, the checkout only from inside this build tree.
target_compile_definitions(fw_core PRIVATE
  FROSTWHEEL_INSTALL_BINDIR="${CMAKE_INSTALL_BINDIR}"
  FROSTWHEEL_INSTALL_LIBEXECDIR="${FW_INSTALL_LIBEXECDIR}"
  FROSTWHEEL_INSTALL_ASSETSDIR="${FW_INSTALL_ASSETSDIR}"
  FROSTWHEEL_INSTALL_PREFIX="${CMAKE_INSTALL_PREFIX}"
  FROSTWHEEL_BUILD_DIR="${CMAKE_BINARY_DIR}")
# The runner finds its HTTP client module the same way (platform/net/curl/module/CurlModule.cpp).
target_compile_definitions(fw_net_curl_module PRIVATE
  FROSTWHEEL_INSTALL_BINDIR="${CMAKE_INSTALL_BINDIR}"
  FROSTWHEEL_INSTALL_LIBEXECDIR="${FW_INSTALL_LIBEXECDIR}")

install(TARGETS frostwheel-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS frostwheel RUNTIME DESTINATION ${FW_INSTALL_LIBEXECDIR})
install(TARGETS frostwheel-curl LIBRARY DESTINATION ${FW_INSTALL_LIBEXECDIR})
install(TARGETS frostwheel-server RUNTIME DESTINATION ${FW_INSTALL_LIBEXECDIR})

# The launcher reaches the game and the server by paths relative to itself, so the tree can move.
file(RELATIVE_PATH FW_LAUNCHER_TO_GAME "/${CMAKE_INSTALL_BINDIR}" "/${FW_INSTALL_LIBEXECDIR}/frostwheel")
file(RELATIVE_PATH FW_LAUNCHER_TO_SERVER "/${CMAKE_INSTALL_BINDIR}" "/${FW_INSTALL_LIBEXECDIR}/frostwheel-server")
configure_file(${CMAKE_SOURCE_DIR}/packaging/frostwheel.in ${CMAKE_BINARY_DIR}/packaging/frostwheel @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/packaging/frostwheel DESTINATION ${CMAKE_INSTALL_BINDIR})

# The picture sources of the feed stay in the checkout; the game reads only the rest.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${FW_INSTALL_ASSETSDIR}
        REGEX "/promo/src$" EXCLUDE)

configure_file(${CMAKE_SOURCE_DIR}/packaging/frostwheel.desktop.in
               ${CMAKE_BINARY_DIR}/packaging/${FROSTWHEEL_APP_ID}.desktop @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/frostwheel.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/packaging/${FROSTWHEEL_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${FROSTWHEEL_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${FROSTWHEEL_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 24 32 48 64 128 256 512)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/frostwheel-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${FROSTWHEEL_APP_ID}.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/frostwheel.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${FROSTWHEEL_APP_ID}.svg)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/frostwheel)

# The Debian package. Its dependencies are named: the SDL2 runtime libraries, the physics and XML
# libraries, libcurl for the feed, Xlib (asked whether a window manager runs), the records server's
# HTTP, database and Unicode libraries, the fonts the text uses.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME frostwheel)
set(CPACK_PACKAGE_VERSION ${FROSTWHEEL_VERSION})
set(CPACK_PACKAGE_CONTACT "Frostwheel developers <games@frostwheel.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Side-scrolling winter motocross game")
set(CPACK_PACKAGE_DESCRIPTION "Ride a physically simulated motorbike over twenty hand-built snowy
levels, from the start marker to the finish gate, with the keyboard, the mouse or a game
controller.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://frostwheel.example/")
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libsdl2-2.0-0 (>= 2.26), libsdl2-image-2.0-0 (>= 2.6), libsdl2-ttf-2.0-0 (>= 2.20), libsdl2-mixer-2.0-0 (>= 2.6), libbox2d2, libpugixml1v5, libcurl4, libx11-6, libstdc++6, libc6, fonts-dejavu-core, libcpp-httplib0.11, libsqlite3-0, libpqxx-6.4, libicu72")
include(CPack)

if(FROSTWHEEL_BUILD_TESTS)
  target_compile_definitions(fw_tests_core PRIVATE FROSTWHEEL_BUILD_DIR="${CMAKE_BINARY_DIR}")
  add_test(NAME Install.InstalledRunnerPlaysFromAnotherFolder
    COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
            -P ${CMAKE_SOURCE_DIR}/tests/install/InstallTree.cmake)
endif()
