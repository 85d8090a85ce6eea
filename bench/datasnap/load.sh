#!/usr/bin/env bash
# 1,000 concurrent keep-alive connections with 1,000 sessions, a million
# korvo calls over HTTP and then over TCP; reports errors and the server's
# resident memory after the first ten thousand calls and at the end.
#   bench/datasnap/load.sh BUILD_DIR [REQUESTS] [CONNECTIONS]
set -euo pipefail
build_dir="$(cd "${1:?usage: $0 BUILD_DIR [REQUESTS] [CONNECTIONS]}" && pwd)"
requests="${2:-1000000}"
connections="${3:-1000}"
work="$(mktemp -d /tmp/korvo-load.XXXXXX)"
server_pid=""
cleanup() {
  [[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
ulimit -n "$(ulimit -Hn)"

source "$(dirname "${BASH_SOURCE[0]}")/wrk_common.sh"  # free_port
http_port="$(free_port)"
tcp_port="$(free_port)"
"$build_dir/bench/datasnap/korvo_datasnap_bench_server" "$http_port" "$tcp_port" "$work" > "$work/server.out" &
server_pid=$!
for _ in $(seq 100); do grep -q ready "$work/server.out" 2>/dev/null && break; sleep 0.1; done

status=0
"$build_dir/bench/datasnap/korvo_datasnap_load" http "$http_port" "$connections" "$requests" "$server_pid" || status=1
"$build_dir/bench/datasnap/korvo_datasnap_load" tcp "$tcp_port" "$connections" "$requests" "$server_pid" || status=1
exit $status
