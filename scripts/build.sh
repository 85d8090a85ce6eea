#!/usr/bin/env bash
# Configures and builds the project.
#   scripts/build.sh [BUILD_DIR] [extra cmake arguments...]
# BUILD_DIR defaults to build/. Example of a sanitizer build:
#   scripts/build.sh build-asan -DKORVO_SANITIZE=address,undefined
# KORVO_BUILD_TARGETS (blank-separated) builds only those targets and what
# they need, as the demo does; by default everything is built.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${1:-$root/build}"
shift || true
jobs="${KORVO_JOBS:-$(nproc)}"

# ccache, when installed, makes rebuilds of unchanged files (another clone, another
# build directory) nearly free; paths are hashed relative to the checkout. Its
# depend mode takes the headers from the compiler's own dependency file instead
# of running the preprocessor first, so a file not yet cached costs no more
# than without ccache.
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1 CCACHE_DEPEND=1
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

# Ninja, when installed, for a new build directory: it starts a program's
# sources while the libraries it links are still building, so both cores stay
# busy to the end. A directory configured before keeps its generator.
generator=()
if command -v ninja >/dev/null && [[ ! -f $build_dir/CMakeCache.txt ]]; then
  generator=(-G Ninja)
fi

# Warnings are errors in the project's own builds (a plain cmake build keeps
# them as warnings), and debug information is line tables only (enough for a
# backtrace; -DKORVO_DEBUG_INFO=full for a debugger); a later -D in "$@" wins.
cmake -S "$root" -B "$build_dir" "${generator[@]}" "${launcher[@]}" -DKORVO_WARNINGS_AS_ERRORS=ON \
  -DKORVO_DEBUG_INFO=lines "$@"
targets=()
for target in ${KORVO_BUILD_TARGETS:-}; do targets+=(--target "$target"); done
cmake --build "$build_dir" --parallel "$jobs" "${targets[@]}"
