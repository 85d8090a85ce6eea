# Warnings are errors for every target of ours; third-party headers come in as SYSTEM.
add_library(korvo_warnings INTERFACE)
target_compile_options(korvo_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Werror
  -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
  -Woverloaded-virtual -Wconversion
  -Wimplicit-fallthrough -Wformat=2)

# korvo_target(<name>): applies the project-wide options to one of our targets.
function(korvo_target name)
  target_link_libraries(${name} PRIVATE korvo_warnings)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()
