#!/usr/bin/env bash
# korvo over HTTP keep-alive against nginx serving a static file of the same
# size, side by side with wrk on loopback (64 connections, bounded runs).
#   bench/datasnap/wrk_vs_nginx.sh BUILD_DIR [SECONDS] [ROUNDS]
# Each side runs SECONDS in all, split into ROUNDS rounds (default 1) of nginx,
# korvo with Basic credentials and korvo with a session back to back, so that
# a change in the machine's load meets all three alike. Prints the medians of
# the rounds' ratios of korvo's rate to nginx's as
#   RESULT korvo-http-vs-nginx:basic <ratio>    (Basic credentials on every request)
#   RESULT korvo-http-vs-nginx:session <ratio>  (one session shared by all connections)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wrk_common.sh"
wrk_arguments "$@"
work="$(mktemp -d /tmp/korvo-wrk.XXXXXX)"
chmod 755 "$work"
server_pid=""
nginx_pid=""
cleanup() {
  [[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
  [[ -n "$nginx_pid" ]] && kill "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

http_port="$(free_port)"
tcp_port="$(free_port)"
nginx_port="$(free_port)"

mkdir -p "$work/www"
"$build_dir/bench/datasnap/korvo_datasnap_bench_server" "$http_port" "$tcp_port" "$work/www" > "$work/server.out" &
server_pid=$!
for _ in $(seq 100); do grep -q ready "$work/server.out" 2>/dev/null && break; sleep 0.1; done

auth="Authorization: Basic a29ydm86cWVsdW43MzYyPQ=="
url="http://127.0.0.1:$http_port/datasnap/rest/TIntegrador/korvo/"
python3 - "$url" "$work/www/same-size.json" <<'PY'
import sys, urllib.request
request = urllib.request.Request(sys.argv[1], headers={"Authorization": "Basic a29ydm86cWVsdW43MzYyPQ=="})
body = urllib.request.urlopen(request).read()
open(sys.argv[2], "wb").write(b"x" * len(body))
print("korvo answer: %d bytes" % len(body))
PY
mkdir -p "$work/nginx/logs"
cat > "$work/nginx/nginx.conf" <<CONF
worker_processes 2;
pid $work/nginx/nginx.pid;
error_log $work/nginx/logs/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  keepalive_requests 100000000;
  server {
    listen 127.0.0.1:$nginx_port;
    root $work/www;
  }
}
CONF
nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" -g 'daemon off;' &
nginx_pid=$!
sleep 1


session="$(keep_session "$url")"

echo "wrk -t2 -c64, $rounds round(s) of ${per_round}s per side on loopback, 2 cores shared by client and server"
rates=()
for round in $(seq "$rounds"); do
  [[ $rounds -gt 1 ]] && echo "round $round" >&2
  nginx_rps="$(wrk_rate "nginx static file (same size)" "http://127.0.0.1:$nginx_port/same-size.json" | tail -1)"
  sleep 0.5
  basic_rps="$(wrk_rate "korvo, Basic credentials on every request" -H "$auth" "$url" | tail -1)"
  sleep 0.5
  session_rps="$(wrk_rate "korvo, one session shared by all connections" -H "Pragma: dssession=$session" "$url" | tail -1)"
  sleep 0.5
  rates+=("$nginx_rps,$basic_rps,$session_rps")
done
python3 - "${rates[@]}" <<'PY'
import statistics, sys
rounds = [[float(v) for v in r.split(",")] for r in sys.argv[1:]]
basic = statistics.median(b / n for n, b, s in rounds)
session = statistics.median(s / n for n, b, s in rounds)
print("ratio to nginx (median of %d): Basic %.2f, session %.2f (target >= 0.60)" % (len(rounds), basic, session))
print("RESULT korvo-http-vs-nginx:basic %.4g" % basic)
print("RESULT korvo-http-vs-nginx:session %.4g" % session)
PY
