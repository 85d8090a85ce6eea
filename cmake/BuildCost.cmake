# What a build costs: debug information where it is read, and the linker.

# The product's code keeps the build type's flags (RelWithDebInfo: -O2 -g)
# unless KORVO_DEBUG_INFO=lines: line tables only (-g1), which is all that a
# backtrace, a sanitizer's report or a profiler reads, and up to half the
# compile time of the files that use Asio and Beast. The project's scripts
# build that way; a debugger's session wants "full" (or a Debug build), and a
# packager's plain cmake build gets "full".
set(KORVO_DEBUG_INFO "full" CACHE STRING "Debug information of RelWithDebInfo builds: full (-g) or lines (-g1)")
set_property(CACHE KORVO_DEBUG_INFO PROPERTY STRINGS full lines)
if(KORVO_DEBUG_INFO STREQUAL "lines")
  add_compile_options("$<$<CONFIG:RelWithDebInfo>:-g1>")
elseif(NOT KORVO_DEBUG_INFO STREQUAL "full")
  message(FATAL_ERROR "KORVO_DEBUG_INFO must be full or lines, not ${KORVO_DEBUG_INFO}")
endif()

# The test programs' own sources need neither the optimiser's best nor their
# variables' locations: -O1 with line tables still names every frame of a
# failure's backtrace. GCC's maybe-uninitialized analysis (clang has none) is tuned for -O2;
# at -O1 it reports std::optional members it cannot follow, so code built at
# -O1 (here and in the sanitizer builds) goes without it, while the product's
# -O2 build keeps it. The benchmarks keep -O2, since their figures are
# measured, with line tables. Debug builds keep full debug information.
set(KORVO_O1_OPTIONS -O1 -g1 $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
set(KORVO_TEST_CODE_OPTIONS "$<$<CONFIG:RelWithDebInfo>:${KORVO_O1_OPTIONS}>")
set(KORVO_BENCH_CODE_OPTIONS "$<$<CONFIG:RelWithDebInfo>:-g1>")

# LLVM's linker links our largest programs several times faster than the GNU
# one; KORVO_LINKER picks another (bfd, gold, mold) or "default".
set(KORVO_LINKER "lld" CACHE STRING "Linker for -fuse-ld= (default: the compiler's own)")
if(KORVO_LINKER AND NOT KORVO_LINKER STREQUAL "default")
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=${KORVO_LINKER}" KORVO_LINKER_WORKS_${KORVO_LINKER})
  if(KORVO_LINKER_WORKS_${KORVO_LINKER})
    add_link_options("-fuse-ld=${KORVO_LINKER}")
  else()
    message(STATUS "Linker ${KORVO_LINKER} not found; linking with the compiler's default")
  endif()
endif()

# Each test source pays a few seconds for Google Test, Asio and Beast before its
# own first line; a unity build compiles a test program's sources four to a
# translation unit, so those headers are read once per four files. Each
# source's anonymous namespace is then shared with its batch: helpers that
# two test files both need belong in tests/support/, not in a copy of each.
option(KORVO_UNITY_TESTS "Compile the test programs' sources in batches (unity build)" ON)

# Asio and Beast compile the code of theirs that is not a template once, in
# platform/net/boost_network_code.cpp, rather than in every source that
# includes them. Every source of the project must agree on this mode, hence a
# definition for the whole tree; a program that uses Asio links korvo_net.
add_compile_definitions(BOOST_ASIO_SEPARATE_COMPILATION BOOST_BEAST_SEPARATE_COMPILATION)
