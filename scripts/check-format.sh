#!/usr/bin/env bash
# Fails, naming the files, when a tracked C++ file is not as clang-format
# writes it with the project's .clang-format. Fix them with
#   scripts/check-format.sh --fix
set -euo pipefail
# Pinned: each clang-format release moves some lines, and 16 is the first of
# Debian 12 that puts a requires clause on its own line.
clang_format=clang-format-16
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [[ ${1:-} == --fix ]]; then
  "$clang_format" -i "${files[@]}"
  exit 0
fi

unformatted=()
for file in "${files[@]}"; do
  "$clang_format" "$file" | cmp -s "$file" - || unformatted+=("$file")
done
if ((${#unformatted[@]} > 0)); then
  printf 'not formatted as .clang-format says (scripts/check-format.sh --fix):\n' >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  exit 1
fi
echo "format: ${#files[@]} C++ files as .clang-format says"
