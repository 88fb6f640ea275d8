# The installed game: `cmake --install` into a fresh prefix, then the installed runner plays from
# a folder outside the checkout and the build, finding its assets beside itself. With the
# installed assets moved away it must fail naming them, never falling back to the checkout's.
# The launcher entry and the AppStream metadata are validated when the validators are there.
# -DBUILD_DIR=...; the prefix lies in the system's temporary folder, outside the checkout and
# the build tree (a binary inside the build tree may read the checkout's assets).
set(tmp "$ENV{TMPDIR}")
if(NOT tmp)
  set(tmp /tmp)
endif()
string(RANDOM LENGTH 8 tag)
set(WORK_DIR ${tmp}/frostwheel-install-test-${tag})
set(prefix ${WORK_DIR}/prefix)
set(elsewhere ${WORK_DIR}/elsewhere)
file(MAKE_DIRECTORY ${elsewhere})

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${err}")
endif()
foreach(f bin/frostwheel bin/frostwheel-sim libexec/frostwheel/frostwheel libexec/frostwheel/frostwheel-curl.so
          libexec/frostwheel/frostwheel-server
          share/frostwheel/assets/catalog/screens.xml share/frostwheel/assets/promo/reclm/mobilegames.xml
          share/applications/example.frostwheel.Frostwheel.desktop
          share/metainfo/example.frostwheel.Frostwheel.metainfo.xml
          share/icons/hicolor/48x48/apps/example.frostwheel.Frostwheel.png
          share/icons/hicolor/scalable/apps/example.frostwheel.Frostwheel.svg share/doc/frostwheel/copyright)
  if(NOT EXISTS ${prefix}/${f})
    message(FATAL_ERROR "the install tree lacks ${f}")
  endif()
endforeach()
if(EXISTS ${prefix}/share/frostwheel/assets/promo/src)
  message(FATAL_ERROR "the feed's picture sources were installed")
endif()

# To the level select and into level 1, from the title, in the installed runner.
file(WRITE ${elsewhere}/play.txt "tick 220\nclick TitleScreen.playTitle\nclick Instructions.playInstr\nclick SelectLevel.containerHolder.zone1.level1\ntick 60\ndump\n")
set(ENV{FROSTWHEEL_ASSETS} "")
execute_process(COMMAND ${prefix}/bin/frostwheel-sim --data ${elsewhere}/data play.txt
                WORKING_DIRECTORY ${elsewhere} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "\"raceRunning\":true")
  message(FATAL_ERROR "the installed runner did not reach a race (exit ${rc}): ${err}\n${out}")
endif()

# With a feed the installed runner loads its HTTP client from libexec/frostwheel (the feed's server
# is nowhere, so the game goes on offline); without the module there it says what it looked for.
set(feed --feed http://127.0.0.1:9 --net-timeout 1)
execute_process(COMMAND ${prefix}/bin/frostwheel-sim --data ${elsewhere}/data ${feed} play.txt
                WORKING_DIRECTORY ${elsewhere} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "\"raceRunning\":true")
  message(FATAL_ERROR "the installed runner with a feed did not reach a race (exit ${rc}): ${err}\n${out}")
endif()
set(module ${prefix}/libexec/frostwheel/frostwheel-curl.so)
file(RENAME ${module} ${module}.moved)
execute_process(COMMAND ${prefix}/bin/frostwheel-sim --data ${elsewhere}/data ${feed} play.txt
                WORKING_DIRECTORY ${elsewhere} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(RENAME ${module}.moved ${module})
if(NOT rc EQUAL 1 OR NOT err MATCHES "cannot load frostwheel-curl.so.*${module}: cannot open shared object file" OR out)
  message(FATAL_ERROR "without its HTTP client the installed runner should refuse a feed naming ${module} (exit ${rc}): ${err}${out}")
endif()

# The launcher entry's command finds the game and its feed beside itself (the game only says how
# it is used here, so no display is needed) and leaves no server behind.
# The records server it starts keeps its data in the test's folder, not the user's.
set(ENV{XDG_DATA_HOME} ${elsewhere}/xdg)
execute_process(COMMAND ${prefix}/bin/frostwheel --help WORKING_DIRECTORY ${elsewhere}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "usage: frostwheel")
  message(FATAL_ERROR "the installed launcher did not reach the game (exit ${rc}): ${out}${err}")
endif()

file(RENAME ${prefix}/share/frostwheel/assets ${prefix}/share/frostwheel/moved)
execute_process(COMMAND ${prefix}/bin/frostwheel-sim --data ${elsewhere}/data play.txt
                WORKING_DIRECTORY ${elsewhere} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
file(RENAME ${prefix}/share/frostwheel/moved ${prefix}/share/frostwheel/assets)
if(rc EQUAL 0 OR NOT err MATCHES "${prefix}/share/frostwheel/assets")
  message(FATAL_ERROR "without its assets the installed runner should fail naming them (exit ${rc}): ${err}")
endif()

find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE)
  execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} ${prefix}/share/applications/example.frostwheel.Frostwheel.desktop
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR out OR err)
    message(FATAL_ERROR "desktop-file-validate: ${out}${err}")
  endif()
endif()
find_program(APPSTREAMCLI appstreamcli)
if(APPSTREAMCLI)
  execute_process(COMMAND ${APPSTREAMCLI} validate --no-net ${prefix}/share/metainfo/example.frostwheel.Frostwheel.metainfo.xml
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "appstreamcli validate: ${out}${err}")
  endif()
endif()
file(REMOVE_RECURSE ${WORK_DIR})
message(STATUS "the installed runner played from ${elsewhere}")
