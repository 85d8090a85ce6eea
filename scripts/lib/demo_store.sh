# shellcheck shell=bash
# Pieces of a demo store that scripts/demo.sh and the package's install
# cycle (tests/package/install_cycle.sh) share; sourced, not run. Each
# function reports a failure through its status and leaves the message to
# its caller.

# stop_process PID: TERM, then a bounded wait, then KILL.
stop_process() {
  local pid=$1
  [[ -n $pid ]] && kill -0 "$pid" 2> /dev/null || return 0
  kill -TERM "$pid" 2> /dev/null || true
  for _ in $(seq 1 100); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2> /dev/null && kill -KILL "$pid" 2> /dev/null
  wait "$pid" 2> /dev/null || true
}

# free_port: a loopback port that nothing listens on now (a later start may
# still lose it to another program; callers retry with another).
free_port() {
  local port
  while :; do
    port=$((20000 + RANDOM % 12000))
    (exec 3<> "/dev/tcp/127.0.0.1/$port") 2> /dev/null || { echo "$port"; return; }
  done
}

# start_cloud_stand_in BUILD_DIR ROOT OUTPUT USER PASSWORD: starts the stand-in
# cloud document server on loopback ports of its choosing, with the demo's
# figures of the other branches; sets cloud_pid and cloud_port (its HTTP
# port). Fails, with the server's output in OUTPUT, when it does not start
# within ten seconds.
start_cloud_stand_in() {
  local cloud_build=$1 cloud_root=$2 cloud_output=$3 cloud_login=$4 cloud_secret=$5
  setsid "$cloud_build/tests/cloud_server/korvo_cloud_test_server" \
    --figures "$cloud_root/tests/cloud_server/figures-demo.json" \
    --listen 127.0.0.1 --http-port 0 --tcp-port 0 --user "$cloud_login" --password "$cloud_secret" \
    < /dev/null > "$cloud_output" 2>&1 &
  cloud_pid=$!
  cloud_port=""
  for _ in $(seq 1 100); do
    cloud_port=$(sed -n 's/^TServerMethods on .*: HTTP \([0-9]*\), TCP [0-9]*$/\1/p' "$cloud_output" 2> /dev/null || true)
    [[ -n $cloud_port ]] && return 0
    kill -0 "$cloud_pid" 2> /dev/null || return 1
    sleep 0.1
  done
  return 1
}

# write_demo_rows DATABASE ERP_FILE HTTP_PORT CLOUD_PORT: what the family's
# other programs would write in raviduda.sqlite for the demo store: the
# service row with its run flag, and one serving station (branch 1, web
# service "S") whose ERP is ERP_FILE on the loopback Firebird server, which
# serves on HTTP_PORT and reaches the cloud on CLOUD_PORT.
write_demo_rows() {
  # Names of their own: a caller may hold the usual ones read-only.
  local rows_database=$1 rows_erp=$2 rows_http_port=$3 rows_cloud_port=$4
  sqlite3 "$rows_database" << SQL
INSERT OR REPLACE INTO SERVICO (CODIGO, SISTEMA, SERVICO, EXECUTAR) VALUES (9, 'INTEGRADOR SERVICE', 'S', 'S');
DELETE FROM ESTACAO;
INSERT INTO ESTACAO (CONTRATO, FILIAL, PLATAFORMA, ARQ_FDB, MAC, MAQUINA, IPLOCAL, PORTA,
  WEBDODODODO, SERVER_WEBDODODODO, PORTA_WEBDODODODO, DATASNAP_SERVER, DATASNAP_PORTA)
  VALUES ('DEMO', 1, 1, '$rows_erp', '00:00:00:00:00:00', '127.0.0.1', '127.0.0.1', 3050,
          'S', '127.0.0.1', $rows_http_port, '127.0.0.1', $rows_cloud_port);
SQL
}
