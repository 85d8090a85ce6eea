#!/usr/bin/env bash
# The service's main job on a ready demo store, in one command (as root):
# installs the packages, starts Firebird, builds, generates the store's ERP
# database, prepares the configuration database with one serving station, runs
# the service and calls it the way the store's programs do, then stops it.
#
#   scripts/demo.sh
#
# KORVO_DEMO_DIR (default /tmp/korvo-demo), KORVO_DEMO_SCALE (share of a full
# store's data, default 0.05), KORVO_DEMO_HTTP_PORT (8080), KORVO_DEMO_TCP_PORT
# (211), KORVO_SKIP_INSTALL=1 to skip the package installation.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
demo="${KORVO_DEMO_DIR:-/tmp/korvo-demo}"
scale="${KORVO_DEMO_SCALE:-0.05}"
http_port="${KORVO_DEMO_HTTP_PORT:-8080}"
tcp_port="${KORVO_DEMO_TCP_PORT:-211}"
credentials="korvo:qelun7362="

step() { printf '\n== %s\n' "$*"; }

if [[ -z ${KORVO_SKIP_INSTALL:-} ]]; then
  step "Installing packages"
  "$root/scripts/install-deps.sh"
fi
step "Starting Firebird"
"$root/scripts/start-firebird.sh"
step "Building"
"$root/scripts/build.sh" "$root/build" -DKORVO_BUILD_BENCH=OFF >/dev/null

erp="$demo/erp/loja.fdb"
mkdir -p "$demo/erp" "$demo/service"
chmod 777 "$demo/erp"
if [[ ! -f $erp ]]; then
  step "Generating the store's ERP database (scale $scale)"
  "$root/build/tests/erp/erp_demo_generate" --database "127.0.0.1/3050:$erp" --create --seed 1 --scale "$scale"
fi

step "Preparing the service in $demo/service"
service="$demo/service/davudizevurazidiz"
cp "$root/build/service/davudizevurazidiz" "$service"
cat > "$demo/service/davudizevurazidiz.conf" <<CONF
# Demo settings; see docs/settings.md.
remote.tcp_port = $tcp_port
registry.root = $demo/registry
# No service manager in a demo: the watchdog start-up check asks nobody.
service_manager.start_command = true
CONF
chmod 600 "$demo/service/davudizevurazidiz.conf"

log="$demo/service/LogDavudizevuRazidiz.log"
run_service() {
  rm -f "$log"
  "$service" &
  service_pid=$!
  for _ in $(seq 1 100); do
    grep -q "Servidor WebServiceDodoDodo --> " "$log" 2>/dev/null && return 0
    kill -0 "$service_pid" 2>/dev/null || { echo "the service ended; see the messages above" >&2; exit 1; }
    sleep 0.1
  done
  echo "the service did not finish its start" >&2
  exit 1
}
stop_service() {
  kill -TERM "$service_pid"
  wait "$service_pid" || true
}

# The first start creates and migrates raviduda.sqlite; the family's other
# programs would then fill in the station and the service rows.
run_service
stop_service
sqlite3 "$demo/service/raviduda.sqlite" <<SQL
INSERT OR REPLACE INTO SERVICO (CODIGO, SISTEMA, SERVICO, EXECUTAR) VALUES (9, 'INTEGRADOR SERVICE', 'S', 'S');
INSERT OR REPLACE INTO ESTACAO (CONTRATO, FILIAL, PLATAFORMA, ARQ_FDB, MAC, MAQUINA, IPLOCAL, PORTA,
  WEBDODODODO, SERVER_WEBDODODODO, PORTA_WEBDODODODO, DATASNAP_SERVER, DATASNAP_PORTA)
  VALUES ('DEMO', 1, 1, '$erp', '00:00:00:00:00:00', '127.0.0.1', '127.0.0.1', 3050,
          'S', 'localhost', $http_port, 'localhost', 212);
SQL

step "Running the service"
run_service
trap stop_service EXIT

customer=$(isql-fb -user SYSDBA -password "${DAVUDIZEVURAZIDIZ_ERP_ADMIN_PASSWORD:-vantiroce}" -q \
  "127.0.0.1/3050:$erp" <<'SQL' | awk 'NF == 2 { print $1 "/" $2; exit }'
set heading off;
select first 1 c.COL_TIP, c.COL_INF from COLABORADOR c join RECEBER r on r.REC_COL = c.COL_COD;
SQL
)
customer=${customer:-F/00000000000}

call() {
  printf '\nGET %s\n' "$1"
  curl -sS -u "$credentials" "http://127.0.0.1:$http_port$1"
  echo
}
step "Calling the service as the store's programs do (customer $customer)"
call "/datasnap/rest/DSAdmin/GetPlatformName/"
call "/datasnap/rest/TIntegrador/korvo/"
call "/datasnap/rest/TIntegrador/GetSaldoCategoriaFinanceira/$customer/1/"
call "/datasnap/rest/TIntegrador/GetChequeDevolvidoCliente/$customer/"

step "The service's log ($log)"
cat "$log"
