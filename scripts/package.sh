#!/usr/bin/env bash
# Makes the Debian package of the service: davudizevurazidiz_<version>_<arch>.deb
# and its debug symbols apart (davudizevurazidiz-dbgsym_<version>_<arch>.deb),
# with debhelper from packaging/debian/.
#
#   scripts/package.sh [--from BUILD_DIR] [--out DIR] [--version-suffix SUFFIX]
#
#   --from DIR         package the program of a tree already built (CI packages
#                      the optimised tree it has tested); the tree is
#                      configured with this build's version and its program
#                      rebuilt, which recompiles the program entry alone.
#                      Default: build an optimised tree of the service alone
#                      in build-package/tree (full debug information, which
#                      goes to the -dbgsym package)
#   --out DIR          where the packages go (default build-package/)
#   --version-suffix S this build's suffix instead of the one from git: none at a
#                      commit tagged v<major>.<minor>.<patch> (a release), else
#                      +git<commits>.<commit>; "+" and letters, digits, dots
#
# The version has one source: the CMake project version in the family's form
# (20.8.1 is 20.008.01) and the suffix, which the program's --version prints
# and the package carries. The run-time dependencies are computed from what
# the program links (dpkg-shlibdeps), and lintian checks the package: an
# error fails this script. Needs debhelper and lintian (scripts/install-deps.sh).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

usage() { sed -n '2,/^set -euo/p' "${BASH_SOURCE[0]}" | sed '$d; s/^# \{0,1\}//'; exit "${1:-2}"; }
die() { echo "package: $*" >&2; exit 1; }

from="" out="$root/build-package" suffix="" suffix_given=false
while [[ $# -gt 0 ]]; do
  case $1 in
    --from) from=${2:?--from needs a build directory}; shift 2 ;;
    --out) out=${2:?--out needs a directory}; shift 2 ;;
    --version-suffix) suffix=${2?--version-suffix needs a value}; suffix_given=true; shift 2 ;;
    -h | --help) usage 0 ;;
    *) echo "package: unknown option $1" >&2; usage ;;
  esac
done
for tool in dpkg-buildpackage dh lintian; do
  command -v "$tool" > /dev/null || die "$tool is missing: run scripts/install-deps.sh"
done

# A release is a commit tagged with its version; every other build says how
# far it is from the start of the history and which commit it is, so that a
# later build is a higher package version.
in_git=false
git -C "$root" rev-parse --git-dir > /dev/null 2>&1 && in_git=true
if ! $suffix_given; then
  $in_git ||
    die "$root is not a git checkout, so this build's place between releases is unknown: give --version-suffix ('' for a release)"
  project_version=$(sed -n 's/^project(davudizevurazidiz VERSION \([0-9.]*\) .*/\1/p' "$root/CMakeLists.txt")
  if git -C "$root" describe --exact-match --tags --match "v$project_version" HEAD > /dev/null 2>&1; then
    suffix=""
  else
    suffix="+git$(git -C "$root" rev-list --count HEAD).$(git -C "$root" rev-parse --short=7 HEAD)"
  fi
fi
[[ -z $suffix || $suffix =~ ^\+[0-9A-Za-z.]+$ ]] || die "a version suffix is + followed by letters, digits and dots, not '$suffix'"

if [[ -n $from ]]; then
  [[ -f $from/CMakeCache.txt ]] || die "$from is not a configured build tree"
  build_dir=$(cd "$from" && pwd)
  cmake -S "$root" -B "$build_dir" -DKORVO_VERSION_SUFFIX="$suffix" > /dev/null
  cmake --build "$build_dir" --target davudizevurazidiz
else
  build_dir="$out/tree"
  KORVO_BUILD_TARGETS=davudizevurazidiz "$root/scripts/build.sh" "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKORVO_DEBUG_INFO=full -DKORVO_BUILD_TESTS=OFF -DKORVO_BUILD_BENCH=OFF -DKORVO_VERSION_SUFFIX="$suffix"
fi
program="$build_dir/service/davudizevurazidiz"
[[ -x $program ]] || die "no program at $program"

# The version the program itself prints is the package's.
version=$("$program" --version | sed -n 's/^davudizevurazidiz \([^ ]*\) .*/\1/p')
[[ -n $version ]] || die "$program --version printed no version"
[[ $version == *"$suffix" ]] || die "$program is version $version, not one ending in '$suffix'"

# debhelper works in a folder of its own: the packaging files and a
# changelog of this one version, dated by its commit (reproducible builds).
stage="$out/stage"
rm -rf "$stage"
mkdir -p "$stage"
cp -r "$root/packaging/debian" "$stage/debian"
if $in_git; then
  built_from="commit $(git -C "$root" rev-parse --short=7 HEAD)"
  built_at=$(git -C "$root" log -1 --format=%ct HEAD)
else
  built_from="a source tree outside git"
  built_at=${SOURCE_DATE_EPOCH:-$(date +%s)}
fi
maintainer=$(sed -n 's/^Maintainer: //p' "$stage/debian/control")
cat > "$stage/debian/changelog" << CHANGELOG
davudizevurazidiz ($version) unstable; urgency=medium

  * Build of $built_from.

 -- $maintainer  $(date -R -d "@$built_at")
CHANGELOG

mkdir -p "$out"
rm -f "$out"/davudizevurazidiz_*.deb "$out"/davudizevurazidiz-dbgsym_*.deb
(cd "$stage" && KORVO_PROGRAM="$program" dpkg-buildpackage --build=binary --no-sign) > "$out/build.log" 2>&1 ||
  { tail -n 40 "$out/build.log" >&2; die "dpkg-buildpackage failed (whole output in $out/build.log)"; }
# dpkg-buildpackage writes beside the stage, in $out.
arch=$(dpkg --print-architecture)
package="$out/davudizevurazidiz_${version}_${arch}.deb"
[[ -f $package ]] || die "dpkg-buildpackage made no $package (see $out/build.log)"
rm -f "$out/davudizevurazidiz_${version}_${arch}".{buildinfo,changes}

lintian --fail-on error --display-info "$package" | tee "$out/lintian.txt" ||
  die "lintian found errors in $package (above; also in $out/lintian.txt)"
echo "package: $package"
dpkg-deb --field "$package" Version Depends
