#!/usr/bin/env bash
# Builds every libFuzzer target with clang and runs each for a bounded time.
#   scripts/fuzz.sh [BUILD_DIR] [SECONDS_PER_TARGET] [extra cmake arguments...]
# BUILD_DIR defaults to build-fuzz/, SECONDS_PER_TARGET to 60. A target declared
# with korvo_fuzz in fuzz/<folder>/ starts from a copy of fuzz/<folder>/corpus/<target>/
# when that folder exists (the kept corpus is never written to), and uses
# fuzz/<folder>/<target>.dict as its dictionary when present. Crash inputs land in
# BUILD_DIR/fuzz-artifacts/<target>/. Exits non-zero when any target fails.
# Each target runs with a stack of KORVO_FUZZ_STACK_KB (default 1024 KiB, an
# eighth of the usual 8 MiB), so that recursion a hostile input can drive deep
# (JSON nested thousands of levels) overflows here instead of in the service.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${1:-$root/build-fuzz}"
seconds="${2:-60}"
shift 2 || shift $# || true
jobs="${KORVO_JOBS:-$(nproc)}"
stack_kb="${KORVO_FUZZ_STACK_KB:-1024}"
[[ "$build_dir" = /* ]] || build_dir="$PWD/$build_dir"

# The libraries carry coverage instrumentation too, so that the fuzzer sees
# the branches of the code under test and not only those of the target.
generator=()
if command -v ninja >/dev/null && [[ ! -f $build_dir/CMakeCache.txt ]]; then
  generator=(-G Ninja)
fi
CC=clang CXX=clang++ cmake -S "$root" -B "$build_dir" "${generator[@]}" \
  -DKORVO_BUILD_FUZZ=ON -DKORVO_BUILD_TESTS=OFF -DKORVO_BUILD_BENCH=OFF -DKORVO_WARNINGS_AS_ERRORS=ON \
  -DKORVO_SANITIZE=address,undefined \
  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
  "$@"

list="$build_dir/fuzz-targets.txt"
cmake --build "$build_dir" --target korvo_fuzz_all --parallel "$jobs"

failed=()
count=0
while IFS=$'\t' read -r name executable source_dir; do
  [[ -n "$name" ]] || continue
  count=$((count + 1))
  work_corpus="$build_dir/fuzz-corpus/$name"
  artifacts="$build_dir/fuzz-artifacts/$name"
  rm -rf "$work_corpus"
  mkdir -p "$work_corpus" "$artifacts"
  if [[ -d "$source_dir/corpus/$name" ]]; then
    cp -R "$source_dir/corpus/$name/." "$work_corpus/"
  fi
  options=(-max_total_time="$seconds" -timeout=10 -print_final_stats=1 -artifact_prefix="$artifacts/")
  if [[ -f "$source_dir/$name.dict" ]]; then
    options+=(-dict="$source_dir/$name.dict")
  fi
  echo "== fuzz $name for ${seconds}s (stack ${stack_kb} KiB)"
  if ! (ulimit -s "$stack_kb" && exec "$executable" "${options[@]}" "$work_corpus"); then
    failed+=("$name")
  fi
done <"$list"

if [[ $count -eq 0 ]]; then
  echo "no fuzz targets found" >&2
  exit 1
fi
if [[ ${#failed[@]} -gt 0 ]]; then
  echo "fuzz targets that failed: ${failed[*]} (inputs in $build_dir/fuzz-artifacts/)" >&2
  exit 1
fi
echo "all $count fuzz targets ran ${seconds}s without a crash"
