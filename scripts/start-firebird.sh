#!/usr/bin/env bash
# Starts Debian's Firebird 3.0 server on a machine without an init system (CI,
# containers) and gives SYSDBA the configured ERP administrator password.
# Run as root. Harmless when the server already runs.
#
#   scripts/start-firebird.sh [settings-file]
#
# The password is, in order of precedence: DAVUDIZEVURAZIDIZ_ERP_ADMIN_PASSWORD,
# erp.admin_password of the settings file given, the built-in default.
set -euo pipefail

readonly fb_ver=3.0
readonly run_dir=/var/run/firebird${fb_ver}
readonly pid_file=${run_dir}/firebird.pid
readonly var_dir=/var/lib/firebird/${fb_ver}
readonly security_db=${var_dir}/system/security3.fdb
readonly debian_password_file=/etc/firebird/${fb_ver}/SYSDBA.password
readonly host=127.0.0.1
readonly port=3050

die() { echo "start-firebird: $*" >&2; exit 1; }

[[ $(id -u) -eq 0 ]] || die "run as root"
[[ -x /usr/sbin/fbguard ]] || die "firebird${fb_ver}-server is not installed (run scripts/install-deps.sh)"

admin_password() {
  if [[ -n ${DAVUDIZEVURAZIDIZ_ERP_ADMIN_PASSWORD+set} ]]; then
    printf '%s' "$DAVUDIZEVURAZIDIZ_ERP_ADMIN_PASSWORD"
    return
  fi
  local file=${1:-} value=""
  if [[ -n $file && -r $file ]]; then
    value=$(sed -n 's/^[[:blank:]]*erp\.admin_password[[:blank:]]*=[[:blank:]]*//p' "$file" | tail -n 1)
    value=${value%"${value##*[![:blank:]]}"}
    if [[ $value == \"*\" && ${#value} -ge 2 ]]; then value=${value:1:${#value}-2}; fi
  fi
  printf '%s' "${value:-vantiroce}"
}

# A guard that ended but was never reaped (a container's first process need not
# reap) stays listed as a zombie; it is not a server.
server_process_exists() {
  # shellcheck disable=SC2009  # pgrep cannot leave out zombies everywhere
  ps -C fbguard,firebird -o stat= | grep -qv '^Z'
}

port_answers() {
  (exec 3<>"/dev/tcp/${host}/${port}") 2>/dev/null
}


# Files that a run as root (the package's post-install) left behind must belong
# to the server's user, or the server cannot open them.
fix_permissions() {
  mkdir -p "$run_dir" /tmp/firebird
  chown firebird:firebird "$run_dir" /tmp/firebird
  chmod 0770 "$run_dir" /tmp/firebird
  chown -R firebird:firebird "$var_dir" /tmp/firebird
  mkdir -p /var/log/firebird
  chown firebird:firebird /var/log/firebird
}

# Passwords reach the tools through ISC_PASSWORD (the client library reads it),
# never through a command line that other users could see.
password_works() {
  ISC_USER=sysdba ISC_PASSWORD=$1 fbsvcmgr "${host}/${port}:service_mgr" info_server_version \
    > /dev/null 2>&1
}

quoted_sql_text() { printf "'%s'" "${1//\'/\'\'}"; }

# With the server stopped: the security database opened directly, as the
# server's user so that lock files keep the right owner.
set_password_offline() {
  printf 'create or alter user sysdba password %s;\ncommit;\n' "$(quoted_sql_text "$1")" \
    | runuser -u firebird -- isql-fb -q -user sysdba "$security_db" > /dev/null
}

# With the server running: through a scratch database on the server, logged in
# with the password Debian's post-install generated.
set_password_online() {
  local new_password=$1 old_password scratch status=0
  [[ -r $debian_password_file ]] || return 1
  old_password=$(sed -n 's/^ISC_PASSWORD=//p' "$debian_password_file" | tail -n 1)
  old_password=${old_password#\"}
  old_password=${old_password%\"}
  scratch=$(mktemp -d)
  chown firebird:firebird "$scratch"
  printf "create database '%s';\nalter user sysdba password %s;\ncommit;\ndrop database;\n" \
    "${host}/${port}:${scratch}/password.fdb" "$(quoted_sql_text "$new_password")" \
    | ISC_USER=sysdba ISC_PASSWORD=$old_password isql-fb -q > /dev/null 2>&1 || status=$?
  rm -rf "$scratch"
  return "$status"
}

# Keeps Debian's own maintenance scripts able to log in.
record_debian_password() {
  [[ -f $debian_password_file ]] || return 0
  local escaped=${1//\\/\\\\}
  escaped=${escaped//\"/\\\"}
  escaped=${escaped//&/\\&}
  escaped=${escaped//|/\\|}
  sed -i "s|^ISC_PASSWORD=.*|ISC_PASSWORD=\"${escaped}\"|" "$debian_password_file"
}

password=$(admin_password "${1:-}")
[[ -n $password ]] || die "the ERP administrator password is empty"
[[ $password != *[[:space:]]* ]] || die "the ERP administrator password must not contain blanks"

start_server() {
  set_password_offline "$password"
  record_debian_password "$password"
  rm -f "$pid_file"
  runuser -u firebird -- /usr/sbin/fbguard -daemon -forever -pidfile "$pid_file"
}

# A server that is still shutting down (its guard outlives the server by about
# a second) does not answer and must not be mistaken for one that is starting:
# wait until it is gone, then start a new one.
answer_or_start() {
  local started=false
  for _ in $(seq 1 60); do
    port_answers && return 0
    if ! $started && ! server_process_exists; then
      start_server
      started=true
    fi
    sleep 0.5
  done
  if server_process_exists; then
    die "the server did not answer on ${host}:${port} within 30 seconds (see /var/log/firebird/)"
  fi
  die "the server did not start (see /var/log/firebird/)"
}

fix_permissions
answer_or_start

if ! password_works "$password"; then
  set_password_online "$password" || die "cannot set the SYSDBA password: neither the configured \
nor Debian's generated password is accepted; stop the server and run this script again"
  record_debian_password "$password"
  password_works "$password" || die "the SYSDBA password was not accepted after setting it"
fi
echo "start-firebird: Firebird ${fb_ver} answers on ${host}:${port}"
