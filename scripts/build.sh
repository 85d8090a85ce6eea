#!/usr/bin/env bash
# Configures and builds the project.
#   scripts/build.sh [BUILD_DIR] [extra cmake arguments...]
# BUILD_DIR defaults to build/. Example of a sanitizer build:
#   scripts/build.sh build-asan -DKORVO_SANITIZE=address,undefined
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${1:-$root/build}"
shift || true
jobs="${KORVO_JOBS:-$(nproc)}"

cmake -S "$root" -B "$build_dir" "$@"
cmake --build "$build_dir" --parallel "$jobs"
