#!/usr/bin/env bash
# Builds (if needed) and runs every test with CTest.
#   scripts/test.sh [BUILD_DIR] [extra cmake arguments...]
# Tests that need Firebird expect the server started by scripts/start-firebird.sh.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${1:-$root/build}"
shift || true
jobs="${KORVO_JOBS:-$(nproc)}"

"$root/scripts/build.sh" "$build_dir" "$@"
ctest --test-dir "$build_dir" --output-on-failure --parallel "$jobs" --timeout 300
