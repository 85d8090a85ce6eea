# korvo_add_subdirectories(): adds every folder beside the calling
# CMakeLists.txt that has a CMakeLists.txt of its own, so that a new test,
# benchmark, fuzz or platform folder needs no line in its parent.
function(korvo_add_subdirectories)
  file(GLOB entries LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(dir IN LISTS entries)
    if(IS_DIRECTORY ${dir} AND EXISTS ${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()
