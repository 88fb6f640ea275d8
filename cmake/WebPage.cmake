# The page: the game as WebAssembly with its packed files, and the HTML and script around it,
# all in ${CMAKE_BINARY_DIR}/web/.
set(FW_WEB_OUT "${CMAKE_BINARY_DIR}/web")
set(FW_WEB_STAGE "${CMAKE_BINARY_DIR}/packed")

# The browser's side of the platform: storage, lifecycle, links, HTTP, layout.
file(GLOB FW_WEB_SOURCES CONFIGURE_DEPENDS platform/web/*.cpp)
fw_library(fw_web ${FW_WEB_SOURCES})
target_link_libraries(fw_web PUBLIC fw_core fw_sdl)

# What the page packs: the assets (the music as OGG, a tenth of its WAV) and the two faces.
find_program(FW_OGGENC oggenc)
file(GLOB_RECURSE FW_WEB_ASSET_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
add_custom_command(
  OUTPUT ${FW_WEB_STAGE}/stamp
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DSTAGE=${FW_WEB_STAGE}
          -DFONT_DIR=/usr/share/fonts/truetype/dejavu -DOGGENC=${FW_OGGENC}
          -P ${CMAKE_SOURCE_DIR}/cmake/StageWebFiles.cmake
  DEPENDS ${FW_WEB_ASSET_FILES} ${CMAKE_SOURCE_DIR}/cmake/StageWebFiles.cmake
  COMMENT "Packing the assets for the page" VERBATIM)
add_custom_target(fw_web_stage DEPENDS ${FW_WEB_STAGE}/stamp)

add_executable(frostwheel-web app/web_main.cpp)
add_dependencies(frostwheel-web fw_web_stage)
set_property(TARGET frostwheel-web APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/library_frostwheel.js)
target_link_libraries(frostwheel-web PRIVATE fw_app fw_web fw_sdl)
set_target_properties(frostwheel-web PROPERTIES OUTPUT_NAME frostwheel SUFFIX ".js"
                      RUNTIME_OUTPUT_DIRECTORY ${FW_WEB_OUT})
target_link_options(frostwheel-web PRIVATE
  -O2
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=64MB
  -sFETCH=1
  -lidbfs.js
  -lGL
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/platform/web/library_frostwheel.js"
  # The page's own calls into the game (web/page.js); malloc and free hand it a ride file's bytes.
  "-sEXPORTED_FUNCTIONS=['_main','_fw_web_back','_fw_web_visibility','_fw_web_online','_fw_web_storage_ready','_fw_web_synced','_fw_web_watch_ride','_fw_web_ride_state','_fw_web_answer','_fw_web_text_entry','_malloc','_free']"
  "-sEXPORTED_RUNTIME_METHODS=['FS','ccall','HEAPU8','UTF8ToString']"
  "SHELL:--preload-file ${FW_WEB_STAGE}/assets@/assets"
  "SHELL:--preload-file ${FW_WEB_STAGE}/fonts@/fonts")

# The page around it, copied beside the game at every build.
set(FW_WEB_PAGE_FILES index.html page.js page.css)
set(FW_WEB_PAGE_OUTPUTS "")
foreach(f ${FW_WEB_PAGE_FILES})
  add_custom_command(OUTPUT ${FW_WEB_OUT}/${f}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/${f} ${FW_WEB_OUT}/${f}
    DEPENDS ${CMAKE_SOURCE_DIR}/web/${f} VERBATIM)
  list(APPEND FW_WEB_PAGE_OUTPUTS ${FW_WEB_OUT}/${f})
endforeach()
add_custom_target(fw_web_page DEPENDS ${FW_WEB_PAGE_OUTPUTS})
add_dependencies(frostwheel-web fw_web_page)
