# The libraries of the browser build, as the targets the desktop build finds by package. Static
# SDL_image, SDL_ttf and SDL_mixer install no pkg-config files, so each archive is named here.
if(NOT FROSTWHEEL_WEB_LIBS OR NOT EXISTS "${FROSTWHEEL_WEB_LIBS}/lib/libSDL2.a")
  message(FATAL_ERROR "FROSTWHEEL_WEB_LIBS must name the libraries scripts/build-web.sh built")
endif()
set(FW_WEB_LIB_DIR "${FROSTWHEEL_WEB_LIBS}/lib")
set(FW_WEB_INCLUDE_DIR "${FROSTWHEEL_WEB_LIBS}/include")

function(fw_web_archive target archive)
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION "${FW_WEB_LIB_DIR}/${archive}"
                        INTERFACE_INCLUDE_DIRECTORIES "${FW_WEB_INCLUDE_DIR}")
endfunction()

fw_web_archive(box2d::box2d libbox2d.a)
fw_web_archive(pugixml::pugixml libpugixml.a)
fw_web_archive(SDL2::SDL2 libSDL2.a)
set_property(TARGET SDL2::SDL2 APPEND PROPERTY INTERFACE_INCLUDE_DIRECTORIES "${FW_WEB_INCLUDE_DIR}/SDL2")
fw_web_archive(fw_web_sdl_image libSDL2_image.a)
fw_web_archive(fw_web_sdl_ttf libSDL2_ttf.a)
fw_web_archive(fw_web_sdl_mixer libSDL2_mixer.a)
fw_web_archive(fw_web_freetype libfreetype.a)
fw_web_archive(fw_web_png libpng16.a)
fw_web_archive(fw_web_zlib libz.a)
# The picture decoder reads PNG with libpng, as the desktop build does through find_package(PNG).
add_library(PNG::PNG INTERFACE IMPORTED GLOBAL)
set_target_properties(PNG::PNG PROPERTIES INTERFACE_LINK_LIBRARIES "fw_web_png;fw_web_zlib")
add_library(PkgConfig::SDL2_EXTRA INTERFACE IMPORTED GLOBAL)
set_target_properties(PkgConfig::SDL2_EXTRA PROPERTIES INTERFACE_LINK_LIBRARIES
  "fw_web_sdl_image;fw_web_sdl_ttf;fw_web_sdl_mixer;fw_web_freetype;fw_web_png;fw_web_zlib;SDL2::SDL2")
