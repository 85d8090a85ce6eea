# Warnings for every target of ours; third-party headers come in as SYSTEM.
# Warnings are errors where the project builds itself (scripts/build.sh and CI
# turn KORVO_WARNINGS_AS_ERRORS on); a packager's or user's plain cmake build
# of any build type keeps them as warnings, so a newer compiler's new warning
# never stops it.
option(KORVO_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)

add_library(korvo_warnings INTERFACE)
target_compile_options(korvo_warnings INTERFACE
  -Wall -Wextra -Wpedantic
  -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
  -Woverloaded-virtual -Wconversion
  -Wimplicit-fallthrough -Wformat=2)
if(KORVO_WARNINGS_AS_ERRORS)
  target_compile_options(korvo_warnings INTERFACE -Werror)
endif()

# korvo_target(<name>): applies the project-wide options to one of our targets.
function(korvo_target name)
  target_link_libraries(${name} PRIVATE korvo_warnings)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()
