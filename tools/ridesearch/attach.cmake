# Adds the ride search to a configure of the project whose top-level list does not name it:
# pass as -DCMAKE_PROJECT_INCLUDE=<this file>. The target is added once the top level is done.
function(fw_attach_ridesearch)
  if(NOT TARGET frostwheel-ridesearch)
    include(${CMAKE_SOURCE_DIR}/tools/ridesearch/CMakeLists.txt)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL fw_attach_ridesearch)
