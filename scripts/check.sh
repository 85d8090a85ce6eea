#!/usr/bin/env bash
# Everything a fresh machine needs to run the tests, in one command (as root):
# installs the packages, checks that the C++ files are formatted, starts the
# Firebird server the ERP tests use, builds into build/ and runs every test
# with CTest, then checks the names of the product code.
#
#   scripts/check.sh
#
# KORVO_SKIP_INSTALL=1 skips the package installation.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

if [[ -z ${KORVO_SKIP_INSTALL:-} ]]; then
  "$root/scripts/install-deps.sh"
fi
"$root/scripts/check-format.sh"
"$root/scripts/start-firebird.sh"
"$root/scripts/test.sh" "$root/build"
"$root/scripts/check-names.sh" "$root/build"
