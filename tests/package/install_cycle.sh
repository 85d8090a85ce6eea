#!/usr/bin/env bash
# The Debian package's whole life on this machine, with its own dpkg and
# apt-get (as root): install, --check against a small demo store, an upgrade
# to a higher version over an edited settings file and a written
# raviduda.sqlite, remove and purge, checking at each step what must be
# there, what must be gone and what must stay byte for byte.
#
#   tests/package/install_cycle.sh [BUILD_DIR]
#
# BUILD_DIR (default build/) is a tested tree: scripts/package.sh packages
# its program twice (this build's version, then a higher one; the tree keeps
# the suffix it had), and its ERP demo-data generator and cloud test server
# make the store. It installs into /opt/korvo, /etc/korvo and
# /var/lib/davudizevurazidiz, so it refuses to run where any of them exists or
# the package is installed, and removes all three when it ends. Needs the
# Firebird server (started here when it does not answer). Without systemd as
# the init system (a container, CI) the maintainer scripts start nothing, as
# apt users expect there; the test starts the installed program itself where
# systemd would. With systemd, it checks that they started the unit, then
# stops it, so that its own starts have the folder to themselves.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build_dir="$(cd "${1:-$root/build}" && pwd)"
# shellcheck source=scripts/lib/demo_store.sh
source "$root/scripts/lib/demo_store.sh"

readonly package=davudizevurazidiz unit=KorvoDavudizevuRazidiz.service
readonly product=/opt/korvo settings=/etc/korvo/davudizevurazidiz.conf keys=/var/lib/davudizevurazidiz
readonly program=$product/davudizevurazidiz database=$product/raviduda.sqlite log=$product/LogDavudizevuRazidiz.log
readonly key=$keys/registry/HKEY_LOCAL_MACHINE/SYSTEM/CurrentControlSet/Services/KorvoDavudizevuRazidiz
readonly remote_password=loja-7q2 cloud_user=nuvem cloud_password=nuvem-teste

die() { echo "install-cycle: $*" >&2; exit 1; }
[[ $(id -u) -eq 0 ]] || die "run as root: it installs the package with apt-get"
if dpkg-query -W -f='${Status}' "$package" 2> /dev/null | grep -qv '^unknown\|not-installed'; then
  die "the package $package is installed here; this test installs, upgrades and purges it"
fi
for path in $product /etc/korvo $keys; do
  [[ ! -e $path ]] || die "$path exists: this test would install into another installation's folder"
done

scratch=$(mktemp -d /tmp/korvo-package.XXXXXX)
chmod 0711 "$scratch"
service_pid="" cloud_pid=""
passed=0 failed=0
ok() { passed=$((passed + 1)); printf '  ok    %s\n' "$1"; }
not_ok() { failed=$((failed + 1)); printf '  FAIL  %s\n' "$1"; }
# expect TITLE COMMAND...: the command's success is the check's.
expect() {
  local title=$1
  shift
  if "$@"; then ok "$title"; else not_ok "$title"; fi
}
step() { printf '\n%s\n' "$*"; }
quietly() { "$@" > /dev/null 2>&1; }

tree_suffix=$(sed -n 's/^KORVO_VERSION_SUFFIX:STRING=//p' "$build_dir/CMakeCache.txt")
clean_up() {
  stop_process "$service_pid"
  stop_process "$cloud_pid"
  if dpkg-query -W "$package" > /dev/null 2>&1; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -q "$package" > /dev/null 2>&1 || dpkg --purge "$package" || true
  fi
  rm -rf "$product" /etc/korvo "$keys" "$scratch"
  # The tree's program as it was, so that its tests and --version agree again.
  { cmake -S "$root" -B "$build_dir" -DKORVO_VERSION_SUFFIX="$tree_suffix" &&
    cmake --build "$build_dir" --target davudizevurazidiz; } > /dev/null || echo "install-cycle: $build_dir not restored" >&2
}
trap clean_up EXIT
trap 'exit 130' INT TERM

apt_get() { DEBIAN_FRONTEND=noninteractive apt-get "$@" -y -q > "$scratch/apt.log" 2>&1 || { cat "$scratch/apt.log" >&2; return 1; }; }
# apt-get install ARGUMENTS..., and what the maintainer scripts start.
apt_install() {
  apt_get install "$@"
  if [[ -d /run/systemd/system ]]; then
    expect "its maintainer scripts started the unit" systemctl is-active --quiet "$unit"
    systemctl stop "$unit"
  fi
}
status_of() { dpkg-query -W -f='${Status} ${Version}' "$package" 2> /dev/null || echo "not installed"; }
digest() { sha256sum "$@" | cut -d' ' -f1; }
same_text() { [[ $1 == "$2" ]] || { printf '    expected: %s\n    found:    %s\n' "$2" "$1"; return 1; }; }

# --- the two packages -------------------------------------------------------

started=$SECONDS
step "Packaging the program of $build_dir twice (scripts/package.sh)"
"$root/scripts/package.sh" --from "$build_dir" --out "$scratch/first" > "$scratch/first.log" 2>&1 ||
  { cat "$scratch/first.log" >&2; die "the first package failed"; }
first_deb=$(ls "$scratch"/first/"$package"_*.deb)
first_version=$(dpkg-deb --field "$first_deb" Version)
# A higher version: one commit further than this build.
second_suffix="+git$(($(git -C "$root" rev-list --count HEAD) + 1)).upgrade"
"$root/scripts/package.sh" --from "$build_dir" --out "$scratch/second" --version-suffix "$second_suffix" \
  > "$scratch/second.log" 2>&1 || { cat "$scratch/second.log" >&2; die "the second package failed"; }
second_deb=$(ls "$scratch"/second/"$package"_*.deb)
second_version=$(dpkg-deb --field "$second_deb" Version)
expect "$first_version then $second_version: the second is higher" \
  dpkg --compare-versions "$second_version" gt "$first_version"
expect "the dependencies are computed from what the program links" \
  grep -q 'libfbclient2.*libsqlite3-0\|libsqlite3-0.*libfbclient2' <(dpkg-deb --field "$first_deb" Depends)
expect "the debug symbols are a package apart" test -f "$scratch/first/$package-dbgsym_${first_version}_$(dpkg --print-architecture).deb"
echo "  (packaging took $((SECONDS - started)) s)"

# --- install ----------------------------------------------------------------

step "apt-get install ./$(basename "$first_deb")"
apt_install "$first_deb"
expect "installed: $first_version" same_text "$(status_of)" "install ok installed $first_version"
expect "the program is $product/davudizevurazidiz and prints the package's version" \
  same_text "$("$program" --version | cut -d' ' -f2)" "$first_version"
expect "the unit in /lib/systemd/system is the one --install writes" \
  diff <("$program" --unit "$program" 2> /dev/null) "/lib/systemd/system/$unit"
expect "the unit is enabled, under both of its names" \
  test -L "/etc/systemd/system/multi-user.target.wants/$unit" -a -L /etc/systemd/system/Korvodavudizevurazidiz.service
expect "the settings are a conffile, mode 0600, that sets nothing" \
  test "$(dpkg-query -W -f='${Conffiles}' "$package" | awk '{ print $1 }')" = "$settings" -a \
  "$(stat -c %a "$settings")" = 600 -a -z "$(grep -v '^#\|^$' "$settings")"
expect "the registry key is there for the start to write its description" test -d "$key"

# --- a demo store -----------------------------------------------------------

step "A demo store: its ERP database, the cloud stand-in, the technician's settings and the sibling programs' rows"
firebird_answers() { (exec 3<> /dev/tcp/127.0.0.1/3050) 2> /dev/null; }
firebird_answers || "$root/scripts/start-firebird.sh" > "$scratch/firebird.log" 2>&1
install -d -o firebird -g firebird -m 0750 "$scratch/erp" 2> /dev/null || install -d -m 0777 "$scratch/erp"
erp="$scratch/erp/loja.fdb"
(cd "$scratch" && "$build_dir/tests/erp/erp_demo_generate" --database "127.0.0.1/3050:$erp" --create --seed 1 \
  --scale 0.005) > "$scratch/erp.log" 2>&1 || { cat "$scratch/erp.log" >&2; die "the ERP database was not made"; }
start_cloud_stand_in "$build_dir" "$root" "$scratch/cloud.log" "$cloud_user" "$cloud_password" ||
  { cat "$scratch/cloud.log" >&2; die "the cloud test server did not start"; }
http_port=$(free_port)
tcp_port=$(free_port)
# The technician's edits, below the template's commented lines.
cat >> "$settings" << CONF

# This store's settings.
remote.password = $remote_password
remote.listen_address = 127.0.0.1
remote.tcp_port = $tcp_port
cloud.user = $cloud_user
cloud.password = $cloud_password
CONF

# Where systemd would start the unit: the program as its ExecStart runs it.
# Each start begins the log afresh: its last line is this start's verdict.
start_service() {
  rm -f "$scratch/output.log" "$log"
  (cd "$product" && exec setsid "$program" < /dev/null > "$scratch/output.log" 2>&1) &
  service_pid=$!
  for _ in $(seq 1 300); do
    grep -q "Servidor WebServiceDodoDodo --> " "$log" 2> /dev/null && return 0
    kill -0 "$service_pid" 2> /dev/null || { cat "$scratch/output.log" >&2; return 1; }
    sleep 0.1
  done
  return 1
}
stop_service() { stop_process "$service_pid"; service_pid=""; }

start_service || die "the installed program did not start (above)"
stop_service
expect "the first start made raviduda.sqlite and wrote its description in the key" \
  test -f "$database" -a -f "$key/Description"
write_demo_rows "$database" "$erp" "$http_port" "$cloud_port"
install -d -m 0755 "$product/www"
echo '<p>the store</p>' > "$product/www/index.html"
echo 'written by a sibling program' > "$product/RivudiziRururer.ini"

step "$program --check"
"$program" --check | tee "$scratch/check.txt" | sed 's/^/    /' || true
expect "--check passes against the demo store" quietly "$program" --check
expect "--check names the settings file it read" grep -q "^OK    settings .*$settings" "$scratch/check.txt"
expect "--check reached the ERP and the cloud" grep -q "^OK    cloud 127.0.0.1:$cloud_port" "$scratch/check.txt"

start_service || die "the installed program did not start with the demo store (above)"
answer=$(curl -sS --max-time 10 -u "korvo:$remote_password" "http://127.0.0.1:$http_port/datasnap/rest/TIntegrador/korvo/" 2>&1 || true)
stop_service
if grep -q '"result"' <<< "$answer"; then
  ok "the installed service serves the store: korvo answers"
else
  not_ok "the installed service serves the store: korvo answers"
  printf '    answer: %s\n' "$answer"
  sed 's/^/    log | /' "$log"
fi

kept=("$settings" "$database" "$log" "$product/www/index.html" "$product/RivudiziRururer.ini")
declare -A before
for file in "${kept[@]}"; do before[$file]=$(digest "$file"); done
unchanged() {  # every file of `kept` still has its digest
  local file
  for file in "${kept[@]}"; do
    [[ -f $file && $(digest "$file") == "${before[$file]}" ]] || { echo "    changed or gone: $file"; return 1; }
  done
}

# --- upgrade ----------------------------------------------------------------

step "apt-get install ./$(basename "$second_deb") (the upgrade)"
apt_install "$second_deb"
expect "installed: $second_version" same_text "$(status_of)" "install ok installed $second_version"
expect "the new program is in place" same_text "$("$program" --version | cut -d' ' -f2)" "$second_version"
expect "the edited settings, raviduda.sqlite, the log, www/ and the sibling's file are byte for byte as they were" unchanged
expect "dpkg left no second copy of the settings beside them (.dpkg-dist, .dpkg-old)" \
  same_text "$(find /etc/korvo -mindepth 1)" "$settings"
expect "the unit is still enabled" test -L "/etc/systemd/system/multi-user.target.wants/$unit"
start_service || die "the upgraded program did not start (above)"
stop_service
expect "the new start (its migration first) served" grep -q "Servidor WebServiceDodoDodo --> True" "$log"
expect "--check passes after the upgrade" quietly "$program" --check
for file in "${kept[@]}"; do before[$file]=$(digest "$file"); done

# --- back to the previous package -------------------------------------------

step "apt-get install --allow-downgrades ./$(basename "$first_deb") (going back)"
apt_install --allow-downgrades "$first_deb"
expect "installed: $first_version again" same_text "$(status_of)" "install ok installed $first_version"
expect "the settings, raviduda.sqlite, the log, www/ and the sibling's file are byte for byte as they were" unchanged
start_service || die "the previous program did not start again (above)"
stop_service
expect "the previous program serves again" grep -q "Servidor WebServiceDodoDodo --> True" "$log"
for file in "${kept[@]}"; do before[$file]=$(digest "$file"); done

# --- an upgrade whose settings template changed ------------------------------

# dpkg asks before it replaces an edited conffile whose packaged copy changed
# too. An unattended roll-out answers with --force-confold, as the service
# guide says: the technician's file stays, the new template goes beside it.
# The second package with one more line in its template stands for such a
# version.
third_version="$second_version.1"
step "apt-get -o Dpkg::Options::=--force-confold install ./${package}_${third_version}_*.deb (its template changed)"
unpacked="$scratch/third"
dpkg-deb -R "$second_deb" "$unpacked"
echo "# A setting this version adds." >> "$unpacked/etc/korvo/davudizevurazidiz.conf"
sed -i "s/^Version: .*/Version: $third_version/" "$unpacked/DEBIAN/control"
(cd "$unpacked" && find . -type f ! -path './DEBIAN/*' -printf '%P\0' | sort -z | xargs -0 md5sum) \
  > "$unpacked/DEBIAN/md5sums"
third_deb="$scratch/${package}_${third_version}_$(dpkg --print-architecture).deb"
dpkg-deb --root-owner-group --build "$unpacked" "$third_deb" > /dev/null
apt_install -o Dpkg::Options::=--force-confold "$third_deb"
expect "installed: $third_version" same_text "$(status_of)" "install ok installed $third_version"
expect "the edited settings stay, the new template beside them as .dpkg-dist" \
  same_text "$(find /etc/korvo -mindepth 1 | sort)" "$settings"$'\n'"$settings.dpkg-dist"
expect "the settings, raviduda.sqlite, the log, www/ and the sibling's file are byte for byte as they were" unchanged

# --- remove -----------------------------------------------------------------

step "apt-get remove $package"
apt_get remove "$package"
expect "removed, its configuration kept" same_text "$(status_of)" "deinstall ok config-files $third_version"
expect "the program and the unit are gone" test ! -e "$program" -a ! -e "/lib/systemd/system/$unit"
expect "nothing can start it: its enablement names no unit" test ! -e "/etc/systemd/system/multi-user.target.wants/$unit"
expect "the registry key is gone" test ! -e "$key"
expect "the settings, raviduda.sqlite, the log, www/ and the sibling's file stay as they were" unchanged

# --- purge ------------------------------------------------------------------

step "apt-get purge $package"
apt_get purge "$package"
expect "purged" same_text "$(status_of)" "not installed"
expect "the settings and the template beside them are gone, and /etc/korvo with them" test ! -e /etc/korvo
expect "the unit's enablement is gone" test ! -L "/etc/systemd/system/multi-user.target.wants/$unit" -a \
  ! -L /etc/systemd/system/Korvodavudizevurazidiz.service -a \
  ! -e "/var/lib/systemd/deb-systemd-helper-enabled/$unit.dsh-also"
expect "the key store is gone" test ! -e "$keys"
expect "the lock file is gone" test ! -e "$product/davudizevurazidiz.lock"
kept=("$database" "$log" "$product/www/index.html" "$product/RivudiziRururer.ini")
expect "raviduda.sqlite, the log, www/ and the sibling's file stay as they were" unchanged

echo
echo "install-cycle: $passed passed, $failed failed ($((SECONDS - started)) s)"
[[ $failed -eq 0 ]]
