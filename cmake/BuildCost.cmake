# What a build costs: debug information where it is read, and the linker.
#
# The product's own code keeps the build type's flags (RelWithDebInfo: -O2 -g).
# The test programs' own sources need neither the optimiser's best nor the
# locations of their variables: -O1 with line tables (-g1) still names every
# frame of a failure's backtrace, and takes about a third less compile time
# than -O2 -g over the test suite. The benchmarks keep -O2 (their figures are
# measured) with line tables only. Debug builds keep full debug information.
# GCC's maybe-uninitialized analysis is tuned for -O2: at -O1 it reports
# std::optional members it cannot follow (false positives), so code built at
# -O1 goes without it; the product's -O2 build keeps it as an error.
set(KORVO_O1_OPTIONS -O1 -g1 -Wno-maybe-uninitialized)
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
