#!/usr/bin/env bash
# Measures what a contributor waits for, as a new machine would see it: a
# fresh clone of COMMIT built with scripts/build.sh and an empty compiler
# cache, then the rebuild after a change to one source of servermethods/, and
# the ten most expensive objects and links of the cold build (wall seconds
# each, as ninja logged them while KORVO_JOBS of them ran side by side).
#
#   scripts/build-times.sh [COMMIT]      (default: HEAD of this checkout)
#
# Leaves nothing behind: the clone, its build and the cache are removed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
commit="${1:-HEAD}"
command -v ninja >/dev/null || { echo "build-times: needs ninja (scripts/install-deps.sh)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/korvo-build-times.XXXXXX")
trap 'rm -rf "$work"' EXIT
git clone -q "$root" "$work/src"
git -C "$work/src" checkout -q "$(git -C "$root" rev-parse "$commit")"
export CCACHE_DIR="$work/ccache"

seconds() { local t0=$1; echo $((SECONDS - t0)); }

t0=$SECONDS
"$work/src/scripts/build.sh" "$work/build" > "$work/cold.log" 2>&1 || { tail -n 30 "$work/cold.log" >&2; exit 1; }
cold=$(seconds "$t0")
cp "$work/build/.ninja_log" "$work/cold.ninja_log"

# The change: a comment added to the method that answers korvo().
changed=servermethods/integrador_korvo.cpp
echo "// changed" >> "$work/src/$changed"
t0=$SECONDS
cmake --build "$work/build" --parallel "${KORVO_JOBS:-$(nproc)}" > "$work/warm.log" 2>&1
rebuild=$(seconds "$t0")

echo "commit $(git -C "$work/src" rev-parse --short HEAD), $(nproc) cores, ${KORVO_JOBS:-$(nproc)} jobs"
echo "cold scripts/build.sh (everything, empty compiler cache): ${cold} s"
echo "rebuild after a change to $changed: ${rebuild} s"
# .ninja_log (v5): start ms, end ms, mtime, output, hash; a later line for the
# same output replaces an earlier one.
awk -F'\t' 'NR > 1 { took[$4] = ($2 - $1) / 1000 } END { for (o in took) printf "%8.1f %s\n", took[o], o }' \
  "$work/cold.ninja_log" > "$work/steps"
echo "ten most expensive objects (s):"
grep '\.o$' "$work/steps" | sort -rn | head -10 | sed 's|CMakeFiles/[^/]*\.dir/||'
echo "ten most expensive links (s):"
grep -v '\.o$' "$work/steps" | grep -v -e '\.a$' -e 'cmake' -e 'build\.ninja' | sort -rn | head -10
awk '{ s += $1 } END { printf "sum of all steps: %.0f s\n", s }' "$work/steps"
