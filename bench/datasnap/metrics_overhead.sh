#!/usr/bin/env bash
# What measuring costs the request path: korvo over HTTP keep-alive against the
# same server built from the same code with the operator's figures turned off,
# side by side with wrk on loopback (64 connections, one session).
#   bench/datasnap/metrics_overhead.sh BUILD_DIR [SECONDS] [ROUNDS]
# Each side runs SECONDS in all, split into ROUNDS rounds (default 1), the two
# sides alternating within each round and the first side alternating between
# rounds. Prints the median of the rounds' ratios as
#   RESULT metrics-on-vs-off:korvo <requests per second measured / not measured>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wrk_common.sh"
wrk_arguments "$@"
work="$(mktemp -d /tmp/korvo-metrics.XXXXXX)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# start_server NAME MODE: a server in the background, its HTTP port in $port.
# Not called in a command substitution: the server would keep its pipe open.
start_server() {
  local name="$1" mode="$2" tcp
  port="$(free_port)"
  tcp="$(free_port)"
  mkdir -p "$work/$name"
  "$build_dir/bench/datasnap/korvo_datasnap_bench_server" "$port" "$tcp" "$work/$name" "$mode" \
    > "$work/$name.out" 2>&1 < /dev/null &
  pids+=($!)
  for _ in $(seq 100); do grep -q ready "$work/$name.out" 2>/dev/null && break; sleep 0.1; done
  grep -q ready "$work/$name.out" || { echo "the $name server did not start" >&2; exit 1; }
}


# run LABEL PORT SESSION: korvo's rate on one server with its session.
run() {
  wrk_rate "$1" -H "Pragma: dssession=$3" "http://127.0.0.1:$2/datasnap/rest/TIntegrador/korvo/"
}

start_server measured metrics
on_port=$port
start_server unmeasured no-metrics
off_port=$port
on_session="$(keep_session "http://127.0.0.1:$on_port/datasnap/rest/TIntegrador/korvo/")"
off_session="$(keep_session "http://127.0.0.1:$off_port/datasnap/rest/TIntegrador/korvo/")"
# Only the side being loaded runs: the other server is idle between its turns.
echo "wrk -t2 -c64, $rounds round(s) of ${per_round}s per side on loopback, 2 cores shared by client and server"
rates=()
for round in $(seq "$rounds"); do
  [[ $rounds -gt 1 ]] && echo "round $round" >&2
  if (( round % 2 )); then
    on="$(run "korvo, measured" "$on_port" "$on_session" | tail -1)"; sleep 0.5
    off="$(run "korvo, not measured" "$off_port" "$off_session" | tail -1)"; sleep 0.5
  else
    off="$(run "korvo, not measured" "$off_port" "$off_session" | tail -1)"; sleep 0.5
    on="$(run "korvo, measured" "$on_port" "$on_session" | tail -1)"; sleep 0.5
  fi
  rates+=("$on,$off")
done
python3 - "${rates[@]}" <<'PY'
import statistics, sys
rounds = [[float(v) for v in r.split(",")] for r in sys.argv[1:]]
ratio = statistics.median(on / off for on, off in rounds)
print("measured / not measured (median of %d rounds): %.3f (target >= 0.97)" % (len(rounds), ratio))
print("RESULT metrics-on-vs-off:korvo %.4g" % ratio)
PY
