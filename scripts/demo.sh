#!/usr/bin/env bash
# The service's main job on a demo store, in one command (as root, Debian 12):
# installs the packages, builds, starts Firebird, generates the store's ERP
# database, starts the stand-in cloud document server with the other
# branches' figures, prepares the configuration database with one serving
# station and the service row, starts the service on loopback, shows what
# `davudizevurazidiz --check` finds, and calls all nine remote methods over
# HTTP REST as the store's programs do, showing each answer (the text the
# caller receives, and the same JSON pretty-printed) and the log lines each
# call wrote.
#
#   scripts/demo.sh [--scale FACTOR] [--dir DIR] [--skip-install]
#
# Run from a terminal, it leaves the service running and prints a ready curl
# line and how to stop it; without a terminal (CI) it stops what it started
# and removes its scratch folder.
#
#   --scale FACTOR   share of a full store's data (default 1: 20 branches,
#                    100,000 customers, 1,000,000 receivables; about two
#                    minutes to generate). 0.05 takes a few seconds.
#   --dir DIR        work in DIR and keep it (an ERP database generated there
#                    for the same scale on the same day is used again; the
#                    Firebird server's user must be able to reach DIR);
#                    default: a new folder /tmp/korvo-demo.XXXXXX
#   --skip-install   skip the package installation
#
# The same as environment variables: KORVO_DEMO_SCALE, KORVO_DEMO_DIR,
# KORVO_SKIP_INSTALL=1; KORVO_DEMO_HTTP_PORT / KORVO_DEMO_TCP_PORT fix the
# service's ports (by default free loopback ports are chosen).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=scripts/lib/demo_store.sh
source "$root/scripts/lib/demo_store.sh"

scale="${KORVO_DEMO_SCALE:-1}"
demo="${KORVO_DEMO_DIR:-}"
skip_install="${KORVO_SKIP_INSTALL:-}"
while [[ $# -gt 0 ]]; do
  case $1 in
    --scale) scale=${2:?--scale needs a value}; shift 2 ;;
    --dir) demo=${2:?--dir needs a value}; shift 2 ;;
    --skip-install) skip_install=1; shift ;;
    -h | --help) sed -n '2,/^set -euo/p' "${BASH_SOURCE[0]}" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) echo "demo: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
done
[[ $scale =~ ^[0-9]*\.?[0-9]+$ ]] || { echo "demo: --scale wants a positive number" >&2; exit 2; }
[[ $(id -u) -eq 0 ]] || { echo "demo: run as root (it installs packages and starts Firebird)" >&2; exit 1; }

interactive=false
[[ -t 0 ]] && interactive=true
readonly remote_user=korvo remote_password='qelun7362='
readonly cloud_user=nuvem cloud_password=nuvem-teste
export ISC_USER=SYSDBA ISC_PASSWORD="${DAVUDIZEVURAZIDIZ_ERP_ADMIN_PASSWORD:-vantiroce}"

started=$SECONDS
elapsed() { local s=$((SECONDS - started)); printf '%d:%02d' $((s / 60)) $((s % 60)); }
step() { printf '\n[%s] %s\n' "$(elapsed)" "$*"; }
note() { printf '       %s\n' "$*"; }
die() { printf 'demo: %s\n' "$*" >&2; exit 1; }

# A long step runs with its output in a file; its progress line gives the time it took.
long_step() {
  local title=$1 output=$2 t0=$SECONDS
  shift 2
  step "$title ..."
  if ! "$@" > "$output" 2>&1; then
    tail -n 30 "$output" >&2
    die "$title failed (whole output in $output)"
  fi
  note "done in $((SECONDS - t0)) s"
}

# --- scratch folder and clean-up -------------------------------------------

keep_folder=false
if [[ -n $demo ]]; then
  keep_folder=true
  mkdir -p "$demo"
  demo=$(cd "$demo" && pwd)
else
  demo=$(mktemp -d /tmp/korvo-demo.XXXXXX)
fi
chmod 0711 "$demo"  # the Firebird server's user must reach erp/
mkdir -p "$demo/service" "$demo/cloud" "$demo/registry"
install -d -o firebird -g firebird -m 0750 "$demo/erp" 2> /dev/null || install -d -m 0777 "$demo/erp"

service_pid="" cloud_pid="" firebird_started=false handed_over=false succeeded=false

clean_up() {
  $handed_over && return 0
  stop_process "$service_pid"
  stop_process "$cloud_pid"
  if $firebird_started && [[ -r /var/run/firebird3.0/firebird.pid ]]; then
    stop_process "$(cat /var/run/firebird3.0/firebird.pid)"
    # The pid file names the server; its guard ends about a second later. Wait
    # for both, so that whatever runs next finds no server half shut down.
    for _ in $(seq 1 100); do
      # shellcheck disable=SC2009  # zombies (a guard no one reaped) do not count
      ps -C fbguard,firebird -o stat= | grep -qv '^Z' || break
      sleep 0.1
    done
  fi
  if ! $succeeded; then
    echo "demo: stopped; its files stay in $demo" >&2
  elif ! $keep_folder; then
    rm -rf "$demo"
  fi
}
trap clean_up EXIT
trap 'exit 130' INT TERM

# --- packages, build, Firebird ---------------------------------------------

printf 'davudizevurazidiz demo in %s (%s)\n' "$demo" "$($interactive && echo interactive || echo "no terminal: everything stops at the end")"

if [[ -z $skip_install ]]; then
  long_step "Installing the packages (scripts/install-deps.sh)" "$demo/install.log" "$root/scripts/install-deps.sh"
fi
long_step "Building the service, the ERP demo-data generator and the cloud test server into build/" \
  "$demo/build.log" env KORVO_BUILD_TARGETS=demo \
  "$root/scripts/build.sh" "$root/build"

firebird_answers() { (exec 3<> /dev/tcp/127.0.0.1/3050) 2> /dev/null; }
if firebird_answers; then
  step "Firebird already answers on 127.0.0.1:3050"
else
  long_step "Starting Firebird on 127.0.0.1:3050" "$demo/firebird.log" "$root/scripts/start-firebird.sh"
  firebird_started=true
fi

# --- the store's ERP database ----------------------------------------------

erp="$demo/erp/loja.fdb"
erp_connection="127.0.0.1/3050:$erp"
erp_sql() { isql-fb -q "$erp_connection"; }  # SQL on stdin; password from ISC_PASSWORD
stamp="scale=$scale seed=1 day=$(date +%F)"
if [[ -f $erp && $(cat "$demo/erp/generated" 2> /dev/null) == "$stamp" ]]; then
  step "The ERP database $erp is already generated ($stamp)"
else
  rm -f "$erp" "$demo/erp/generated"
  step "Generating the store's ERP database (scale $scale) ..."
  t0=$SECONDS
  (cd "$demo" && "$root/build/tests/erp/erp_demo_generate" --database "$erp_connection" --create --seed 1 \
    --scale "$scale") 2>&1 | while IFS= read -r line; do note "[$(elapsed)] $line"; done
  echo "$stamp" > "$demo/erp/generated"
  note "done in $((SECONDS - t0)) s"
fi

# Demo customers, read from the generated rows: one owing overdue instalments
# and no returned cheque, one with returned cheques, and one that the store
# does not know. They are looked for among customers of middling business, so
# that the answers stay short enough to read.
first=$(awk -v s="$scale" 'BEGIN { c = int(s * 1000); print (c < 2 ? 2 : c) }')
last=$((first + 200))
read -r cheque_tipo cheque_inf _ cheque_returned < <(erp_sql <<SQL | awk 'NF >= 4 { print; exit }'
set heading off;
select first 1 COL_TIP, COL_INF, COL_COD, count(*) from CHEQUE join COLABORADOR on COL_COD = CHQ_COL
 where CHQ_EMP = 1 and CHQ_COL between $first and $last and CHQ_DDV is not null
 group by 1, 2, 3 order by 4 desc, 3;
SQL
) || die "the ERP database has no customer with returned cheques"
read -r overdue_tipo overdue_inf overdue_cod overdue_count overdue_days < <(erp_sql <<SQL | awk 'NF >= 5 { print; exit }'
set heading off;
select first 1 COL_TIP, COL_INF, COL_COD, count(*), max(current_date - REC_DTV) from RECEBER
  join COLABORADOR on COL_COD = REC_COL
 where REC_EMP = 1 and REC_COL between $first and $last and REC_SLD > 0 and REC_DTV < current_date
   and not exists (select 1 from CHEQUE where CHQ_EMP = 1 and CHQ_COL = COL_COD and CHQ_DDV is not null)
 group by 1, 2, 3 order by 4 desc, 3;
SQL
) || die "the ERP database has no customer with overdue receivables"
unknown_tipo=F unknown_inf=12345678909
unknown_rows=$(erp_sql <<SQL | awk 'NF == 1 { print $1; exit }'
set heading off;
select count(*) from COLABORADOR where COL_TIP = 'F' and COL_INF = '$unknown_inf';
SQL
)
[[ $unknown_rows == 0 ]] || die "the made-up registration number $unknown_inf is in the ERP database"
# An open receivable of the overdue customer without a cloud identifier, for
# the SetReceberUpdateGuid / SetReceberRemoveGuid pair.
read -r rec_fil rec_dta rec_per rec_mcx rec_par < <(erp_sql <<SQL | awk 'NF == 5 { print; exit }'
set heading off;
select first 1 REC_FIL, REC_DTA, REC_PER, REC_MCX, REC_PAR from RECEBER
 where REC_EMP = 1 and REC_COL = $overdue_cod and REC_SLD > 0 and REC_GUID is null order by REC_DTV, REC_PAR;
SQL
) || die "the overdue customer has no open receivable without a cloud identifier"
readonly guid=900000001
receivable_guid() {
  erp_sql <<SQL | awk 'NF == 1 { print $1; exit }'
set heading off;
select coalesce(cast(REC_GUID as varchar(12)), 'null') from RECEBER
 where REC_EMP = 1 and REC_FIL = $rec_fil and REC_DTA = '$rec_dta' and REC_PER = $rec_per
   and REC_MCX = $rec_mcx and REC_PAR = $rec_par;
SQL
}

# --- the cloud document server ---------------------------------------------

step "Starting the stand-in cloud document server on loopback (figures of branches 2 and 3: tests/cloud_server/figures-demo.json)"
start_cloud_stand_in "$root/build" "$root" "$demo/cloud/output.log" "$cloud_user" "$cloud_password" ||
  { cat "$demo/cloud/output.log" >&2; die "the cloud test server did not start"; }
note "$(cat "$demo/cloud/output.log") (pid $cloud_pid)"

# --- the service -----------------------------------------------------------

service_dir="$demo/service"
service="$service_dir/davudizevurazidiz"
log="$service_dir/LogDavudizevuRazidiz.log"
database="$service_dir/raviduda.sqlite"
cp "$root/build/service/davudizevurazidiz" "$service"
# The folder the HTTP service serves files from (remote.web_root's default).
install -d -m 0755 "$service_dir/www"

write_settings() {
  cat > "$service_dir/davudizevurazidiz.conf" << CONF
# Demo settings; every key is described in docs/settings.md.
remote.listen_address = 127.0.0.1
remote.tcp_port = $tcp_port
registry.root = $demo/registry
# No service manager here: the watchdog start-up check asks nobody.
service_manager.start_command = true
service_manager.unit_search_path = $demo/units
cloud.user = $cloud_user
cloud.password = $cloud_password
CONF
  chmod 600 "$service_dir/davudizevurazidiz.conf"
}

start_service() {
  rm -f "$log"
  setsid "$service" < /dev/null >> "$service_dir/output.log" 2>&1 &
  service_pid=$!
  for _ in $(seq 1 300); do
    grep -q "Servidor WebServiceDodoDodo --> " "$log" 2> /dev/null && return 0
    kill -0 "$service_pid" 2> /dev/null || { cat "$service_dir/output.log" >&2; die "the service ended"; }
    sleep 0.1
  done
  die "the service did not finish its start within 30 s (see $log)"
}
stop_service() {
  stop_process "$service_pid"
  service_pid=""
}
show_log() { tr -d '\r' < "$log" | sed 's/^/       log | /'; }

http_port=${KORVO_DEMO_HTTP_PORT:-$(free_port)}
tcp_port=${KORVO_DEMO_TCP_PORT:-$(free_port)}
write_settings

step "First start of the service: it creates raviduda.sqlite and brings it to schema version 18"
start_service
show_log
stop_service
note "schema version now $(sqlite3 "$database" "SELECT max(VERSAO) FROM VERSAO;")"

step "Writing the demo rows as the family's other programs would: the service row and the serving station"
for attempt in 1 2 3 4 5; do
  write_demo_rows "$database" "$erp" "$http_port" "$cloud_port"
  if [[ $attempt == 1 ]]; then
    sqlite3 -header -column "$database" \
      "SELECT CODIGO, SISTEMA, SERVICO, EXECUTAR FROM SERVICO WHERE CODIGO = 9;" | sed 's/^/       /'
    echo
    sqlite3 -header -column "$database" "SELECT CONTRATO, FILIAL, PLATAFORMA, SITUACAO, MAQUINA, PORTA, ARQ_FDB,
      WEBDODODODO, SERVER_WEBDODODODO, PORTA_WEBDODODODO, DATASNAP_SERVER, DATASNAP_PORTA FROM ESTACAO;" | sed 's/^/       /'
    step "Starting the service: HTTP on 127.0.0.1:$http_port (the station's port), TCP on 127.0.0.1:$tcp_port"
  fi
  start_service
  grep -q "Servidor WebServiceDodoDodo --> True" "$log" && break
  stop_service
  if [[ -n ${KORVO_DEMO_HTTP_PORT:-}${KORVO_DEMO_TCP_PORT:-} || $attempt == 5 ]]; then
    show_log
    die "the service did not start its remote-method server"
  fi
  http_port=$(free_port)
  tcp_port=$(free_port)
  note "a port was taken meanwhile; trying HTTP $http_port, TCP $tcp_port"
  write_settings
done
show_log
note "pid $service_pid; settings $service_dir/davudizevurazidiz.conf; its version in SERVICO:" \
  "$(sqlite3 "$database" "SELECT VERSAO FROM SERVICO WHERE CODIGO = 9;")"

# --- the calls -------------------------------------------------------------

path_prefix=/datasnap/rest/TIntegrador
base="http://127.0.0.1:$http_port$path_prefix"
calls=0 errors=0
answer_file="$demo/answer"

# Shows at most `limit` lines of its input, and how many it left out.
at_most() {
  awk -v limit="$1" -v indent="$2" 'NR <= limit { print indent $0 } END { if (NR > limit) printf "%s... (%d more lines)\n", indent, NR - limit }'
}

# What the demo store must answer; a call that answers otherwise makes the demo fail.
#   any       whatever the method answers (it may depend on the machine)
#   document  a JSON document (the store has figures for this customer)
#   balance   a JSON document with the member categoriaFinanceira
#   text      non-empty text that is not an error reply
# shortfalls: the calls whose answer did not meet the expectation.
shortfalls=()
meets_expectation() {  # expect result
  local expect=$1 result=$2
  case $expect in
    any) return 0 ;;
    text) [[ -n $result ]] ;;
    document) [[ $result == '{'* ]] && jq -e 'type == "object"' > /dev/null 2>&1 <<< "$result" ;;
    balance) [[ $result == '{'* ]] && jq -e 'has("categoriaFinanceira")' > /dev/null 2>&1 <<< "$result" ;;
    *) die "unknown expectation $expect" ;;
  esac
}

# call EXPECT TITLE PATH [BODY]: one REST call (GET, or POST of BODY), its answer
# and the log lines it wrote.
call() {
  local expect=$1 title=$2 path=$3 body=${4-} status before result=""
  before=$(stat -c %s "$log")
  calls=$((calls + 1))
  printf '\n  --- %s\n' "$title"
  if [[ -n $body ]]; then
    printf '  POST %s\n       body %s\n' "$path_prefix$path" "$body"
    status=$(curl -sS -o "$answer_file" -w '%{http_code}' -u "$remote_user:$remote_password" \
      -H 'Content-Type: text/plain;charset=UTF-8' --data-binary "$body" "$base$path") || die "the service did not answer"
  else
    printf '  GET %s\n' "$path_prefix$path"
    status=$(curl -sS -o "$answer_file" -w '%{http_code}' -u "$remote_user:$remote_password" "$base$path") \
      || die "the service did not answer"
  fi
  if [[ $status == 401 ]]; then die "the service refused the demo's credentials"; fi
  if [[ $status != 200 ]] || ! jq -e 'has("result")' "$answer_file" > /dev/null 2>&1; then
    errors=$((errors + 1))
    shortfalls+=("$title: HTTP $status, error reply")
    printf '  HTTP %s, error reply: %s\n' "$status" "$(head -c 600 "$answer_file")"
  elif [[ $(jq '.result | length' "$answer_file") == 0 ]]; then
    printf '  HTTP 200, no result (the method returns nothing): %s\n' "$(cat "$answer_file")"
  else
    result=$(jq -r '.result[0]' "$answer_file")
    if [[ -z $result ]]; then
      printf '  HTTP 200, answer: empty text\n'
    elif [[ $result == '{'* ]] && jq -e . > /dev/null 2>&1 <<< "$result"; then
      printf '  HTTP 200, answer as the caller receives it (%d bytes):\n' "${#result}"
      printf '%s\n' "$result" | fold -w 110 | at_most 6 '    '
      printf '  the same, pretty-printed:\n'
      jq . <<< "$result" | at_most 60 '    '
    else
      printf '  HTTP 200, answer: %s\n' "$result"
    fi
  fi
  if [[ $(stat -c %s "$log") == "$before" ]]; then
    printf '  log lines of this call: none\n'
  else
    printf '  log lines of this call:\n'
    tail -c +$((before + 1)) "$log" | tr -d '\r' | sed 's/^/    /'
  fi
  if [[ $status == 200 ]] && ! meets_expectation "$expect" "$result"; then
    shortfalls+=("$title: expected $expect, answered ${result:-empty text}")
    printf '  NOT AS EXPECTED: the demo store should answer %s here\n' "$expect"
  fi
}

customer_calls() {  # label tipo inscricao known
  local label=$1 tipo=$2 inf=$3 balance=any document=any
  # The store has figures for a customer it knows; the cloud has some for every customer.
  if [[ $4 == known ]]; then balance=balance document=document; fi
  step "Customer $tipo $inf: $label"
  call $balance "GetSaldoCategoriaFinanceira($tipo, $inf, 1): category and total exposure, this store plus the cloud" \
    "/GetSaldoCategoriaFinanceira/$tipo/$inf/1/"
  call $balance "GetSaldoCategoriaFinanceiraFilial($tipo, $inf, 1): the same by branch, with the instalment-credit figures" \
    "/GetSaldoCategoriaFinanceiraFilial/$tipo/$inf/1/"
  call $balance "GetSaldoCrediarioCliente($tipo, $inf, 1): open receivables over the whole chain" \
    "/GetSaldoCrediarioCliente/$tipo/$inf/1/"
  call $document "GetCadCategoriaFinanceira($tipo, $inf): the customer's financial category" \
    "/GetCadCategoriaFinanceira/$tipo/$inf/"
  call $document "GetChequeDevolvidoCliente($tipo, $inf): cheques and returned cheques" \
    "/GetChequeDevolvidoCliente/$tipo/$inf/"
}

step "Checking the installation as a technician would: davudizevurazidiz --check (the service running)"
check_status=0
"$service" --check > "$demo/check.txt" 2>&1 || check_status=$?
sed 's/^/       check | /' "$demo/check.txt"
note "exit status $check_status"
[[ $check_status == 0 ]] || shortfalls+=("davudizevurazidiz --check: exit status $check_status")

step "Diagnostics"
call text "korvo(): the service is alive" "/korvo/"
call text "mongo(): a test connection to the station's cloud document server" "/mongo/"
call document "GetCadCategoriaFinanceira(F, ''): the whole category register (an empty Inscricao)" "/GetCadCategoriaFinanceira/F//"

customer_calls "$overdue_count open instalments overdue, the oldest by $overdue_days days; no returned cheque" \
  "$overdue_tipo" "$overdue_inf" known
customer_calls "$cheque_returned returned cheque(s)" "$cheque_tipo" "$cheque_inf" known
customer_calls "a registration number the store does not know" "$unknown_tipo" "$unknown_inf" unknown

step "A cloud identifier written into one receivable of customer $overdue_tipo $overdue_inf and cleared again"
note "receivable: branch $rec_fil, date $rec_dta, period $rec_per, movement $rec_mcx, instalment $rec_par; REC_GUID now $(receivable_guid)"
entry() { printf '{"rEC_MCX":%s,"rEC_FIL":%s,"rEC_DTA":"%sT00:00:00.000Z","rEC_GUID":%s,"rEC_PAR":%s,"rEC_PER":%s}' \
  "$rec_mcx" "$rec_fil" "$rec_dta" "$guid" "$rec_par" "$rec_per"; }
call any "SetReceberUpdateGuid(Json): sets REC_GUID where it is still empty; one transaction per batch" \
  '/%22SetReceberUpdateGuid%22/' "{\"items\":{\"listHelper\":[1],\"items\":[$(entry)]}}"
written=$(receivable_guid)
note "REC_GUID now $written"
[[ $written == "$guid" ]] || shortfalls+=("SetReceberUpdateGuid: REC_GUID is $written, not $guid")
call any "SetReceberRemoveGuid(Json): clears REC_GUID $guid wherever it stands" \
  '/%22SetReceberRemoveGuid%22/' "{\"items\":{\"listHelper\":[1],\"items\":[$(entry)]}}"
cleared=$(receivable_guid)
note "REC_GUID now $cleared"
[[ $cleared == null ]] || shortfalls+=("SetReceberRemoveGuid: REC_GUID is $cleared, not null")

step "Done: $calls calls, $((calls - errors)) answered, $errors answered an error reply"
kill -0 "$service_pid" 2> /dev/null || die "the service ended during the calls"

step "What an operator's tools see: GET /health and GET /metrics (from this machine: no credentials)"
health=$(curl -sS -w ' (HTTP %{http_code})' "http://127.0.0.1:$http_port/health") || health="no answer"
note "health: $health"
[[ $health == *'"status":"ok"'*'(HTTP 200)' ]] || shortfalls+=("GET /health: $health")
if curl -sS -o "$demo/metrics.txt" "http://127.0.0.1:$http_port/metrics"; then
  note "metrics: $(wc -l < "$demo/metrics.txt") lines; the calls counted, read by the Prometheus client's parser:"
  metrics_status=0
  "$root/scripts/check-metrics.py" "$demo/metrics.txt" korvo mongo GetCadCategoriaFinanceira \
    GetChequeDevolvidoCliente GetSaldoCategoriaFinanceira GetSaldoCategoriaFinanceiraFilial \
    GetSaldoCrediarioCliente SetReceberUpdateGuid SetReceberRemoveGuid || metrics_status=$?
  case $metrics_status in
    0) ;;
    3) note "(python3-prometheus-client is not installed: the scrape was not parsed)" ;;
    *) shortfalls+=("GET /metrics: a method called is missing from the scrape, or it does not parse") ;;
  esac
else
  shortfalls+=("GET /metrics did not answer")
fi
if [[ ${#shortfalls[@]} -gt 0 ]]; then
  printf '       not as the demo store should answer:\n' >&2
  printf '         %s\n' "${shortfalls[@]}" >&2
  die "${#shortfalls[@]} call(s) did not answer as expected (see above)"
fi
succeeded=true

if $interactive; then
  cat > "$demo/stop.sh" << STOP
#!/usr/bin/env bash
# Stops the demo's service and cloud test server and removes the demo folder.
kill -TERM $service_pid $cloud_pid 2> /dev/null
while kill -0 $service_pid 2> /dev/null || kill -0 $cloud_pid 2> /dev/null; do sleep 0.1; done
$($keep_folder && echo "# rm -rf $demo  (kept: given with --dir)" || echo "rm -rf '$demo'")
echo "demo stopped"
STOP
  chmod 700 "$demo/stop.sh"
  handed_over=true
  cat << READY

The service keeps running (pid $service_pid), and so does the cloud test server (pid $cloud_pid).
Call it:
  curl -u $remote_user:$remote_password $base/GetChequeDevolvidoCliente/$cheque_tipo/$cheque_inf/
Its log:  tail -f $log
Stop it:  $demo/stop.sh
READY
else
  step "Stopping the service and the cloud test server"
  stop_service
  stop_process "$cloud_pid"
  cloud_pid=""
  if [[ $(wc -l < "$demo/cloud/output.log") -gt 1 ]]; then
    note "the cloud test server received these calls:"
    sed -n '2,$p' "$demo/cloud/output.log" | sed 's/^/         /'
  else
    note "the cloud test server received no method call (mongo only connects)"
  fi
  $keep_folder && note "the demo's files stay in $demo"
  note "total time $(elapsed)"
fi
