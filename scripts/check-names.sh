#!/usr/bin/env bash
# Holds the product code to the naming rule (README, "Names"):
#  - clang-tidy's readability-identifier-naming (.clang-tidy: the case of each
#    kind of name, `_` after private members, the exceptions outside code fixes)
#    over every product source and the product headers they include;
#  - scripts/check-names.py: the identifiers are English, save those listed in
#    scripts/names/portuguese.txt.
#
#   scripts/check-names.sh [BUILD_DIR]
#
# BUILD_DIR (default build/) must be configured: clang-tidy compiles each source
# with the flags of its compile_commands.json.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${1:-$root/build}"
jobs="${KORVO_JOBS:-$(nproc)}"
folders='cloud|core|documents|erp|platform|servermethods|service|soap|util'

"$root/scripts/check-names.py"

if [[ ! -f $build_dir/compile_commands.json ]]; then
  echo "check-names: $build_dir/compile_commands.json is missing; configure the build first" >&2
  exit 1
fi
mapfile -t sources < <(cd "$root" && git ls-files -- '*.cpp' | grep -E "^($folders)/")
cd "$root"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
# clang-tidy prints its findings on stdout and a count on stderr; each source
# is one process, so both cores stay busy.
if ! printf '%s\n' "${sources[@]}" |
  xargs -P "$jobs" -n 4 clang-tidy-14 --quiet -p "$build_dir" --header-filter="^$root/($folders)/" >"$log" 2>/dev/null; then
  grep -E '(warning|error):' "$log" | sort -u >&2 || cat "$log" >&2
  echo "check-names: clang-tidy found names against .clang-tidy (README, \"Names\")" >&2
  exit 1
fi
echo "names: ${#sources[@]} product sources as .clang-tidy says"
