#!/usr/bin/env bash
# korvo over HTTP keep-alive against nginx serving a static file of the same
# size, side by side with wrk on loopback (64 connections, bounded runs), and
# the same over HTTPS: korvo's HTTP port with a throwaway self-signed P-256
# certificate against nginx with the same certificate and key.
#   bench/datasnap/wrk_vs_nginx.sh BUILD_DIR [SECONDS] [ROUNDS]
# Each side runs SECONDS in all, split into ROUNDS rounds (default 1) of nginx,
# korvo with Basic credentials, korvo with a session, nginx over TLS and korvo
# over TLS with a session back to back, so that a change in the machine's load
# meets all of them alike. Prints the medians of the rounds' ratios of korvo's
# rate to nginx's as
#   RESULT korvo-http-vs-nginx:basic <ratio>     (Basic credentials on every request)
#   RESULT korvo-http-vs-nginx:session <ratio>   (one session shared by all connections)
#   RESULT korvo-https-vs-nginx:session <ratio>  (the same over TLS, against nginx over TLS)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wrk_common.sh"
wrk_arguments "$@"
command -v openssl > /dev/null || { echo "openssl is missing" >&2; exit 1; }
work="$(mktemp -d /tmp/korvo-wrk.XXXXXX)"
chmod 755 "$work"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# A self-signed P-256 certificate with no authority above it, for loopback
# only and gone with $work. The key is made under umask 077, so it is never
# open to others: korvo refuses a key that is.
mkdir "$work/tls"
(umask 077 && openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 \
   -keyout "$work/tls/key.pem" -out "$work/tls/certificate.pem" -subj "/CN=localhost" \
   -addext "subjectAltName=IP:127.0.0.1,DNS:localhost" -addext "basicConstraints=critical,CA:FALSE" \
   -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=serverAuth" 2> "$work/tls/openssl.log") \
  || { cat "$work/tls/openssl.log" >&2; exit 1; }
certificate="$work/tls/certificate.pem"
key="$work/tls/key.pem"

# start_server NAME ARGUMENTS...: a bench server in the background, its HTTP
# port in $port. Not called in a command substitution: the server would keep
# its pipe open.
start_server() {
  local name="$1" tcp
  shift
  port="$(free_port)"
  tcp="$(free_port)"
  "$build_dir/bench/datasnap/korvo_datasnap_bench_server" "$port" "$tcp" "$work/www" "$@" \
    > "$work/$name.out" 2>&1 < /dev/null &
  pids+=($!)
  for _ in $(seq 100); do grep -q ready "$work/$name.out" 2>/dev/null && break; sleep 0.1; done
  grep -q ready "$work/$name.out" || { echo "the $name server did not start:" >&2; cat "$work/$name.out" >&2; exit 1; }
}

# Both korvo servers run the whole time, measured as the service measures
# its calls: an idle server takes no CPU, so each wrk run faces only the side
# it loads, and the rounds can interleave all five runs.
mkdir -p "$work/www"
start_server plain
http_port=$port
start_server tls metrics "$certificate" "$key"
https_port=$port
nginx_port="$(free_port)"
nginx_tls_port="$(free_port)"

auth="Authorization: Basic a29ydm86cWVsdW43MzYyPQ=="
url="http://127.0.0.1:$http_port/datasnap/rest/TIntegrador/korvo/"
tls_url="https://127.0.0.1:$https_port/datasnap/rest/TIntegrador/korvo/"
python3 - "$url" "$tls_url" "$certificate" "$work/www/same-size.json" <<'PY'
import ssl, sys, urllib.request
def body(url, context=None):
    request = urllib.request.Request(url, headers={"Authorization": "Basic a29ydm86cWVsdW43MzYyPQ=="})
    return urllib.request.urlopen(request, context=context).read()
plain = body(sys.argv[1])
tls = body(sys.argv[2], ssl.create_default_context(cafile=sys.argv[3]))
if len(tls) != len(plain):
    sys.exit("korvo's answer over TLS is %d bytes, over HTTP %d" % (len(tls), len(plain)))
open(sys.argv[4], "wb").write(b"x" * len(plain))
print("korvo answer: %d bytes" % len(plain))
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
  server {
    listen 127.0.0.1:$nginx_tls_port ssl;
    ssl_certificate $certificate;
    ssl_certificate_key $key;
    ssl_protocols TLSv1.2 TLSv1.3;
    root $work/www;
  }
}
CONF
nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" -g 'daemon off;' &
pids+=($!)
sleep 1

session="$(keep_session "$url")"
tls_session="$(keep_session "$tls_url" "$certificate")"

# What each TLS side settles on with a client that offers OpenSSL's defaults,
# as wrk does: the two should match for the ratio to compare like with like.
for side in "nginx $nginx_tls_port" "korvo $https_port"; do
  echo "${side%% *} over TLS: $(openssl s_client -connect "127.0.0.1:${side##* }" -servername localhost \
    < /dev/null 2> /dev/null | awk '/^Server Temp Key: / {sub(/^[^:]*: /, ""); key = $0}
                                    /^New, / {sub(/^New, /, ""); suite = $0}
                                    END {print suite ", key exchange " key}')"
done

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
  nginx_tls_rps="$(wrk_rate "nginx over TLS, static file (same size)" \
                     "https://127.0.0.1:$nginx_tls_port/same-size.json" | tail -1)"
  sleep 0.5
  tls_session_rps="$(wrk_rate "korvo over TLS, one session" -H "Pragma: dssession=$tls_session" "$tls_url" | tail -1)"
  sleep 0.5
  rates+=("$nginx_rps,$basic_rps,$session_rps,$nginx_tls_rps,$tls_session_rps")
done
python3 - "${rates[@]}" <<'PY'
import statistics, sys
rounds = [[float(v) for v in r.split(",")] for r in sys.argv[1:]]
basic = statistics.median(b / n for n, b, s, tn, ts in rounds)
session = statistics.median(s / n for n, b, s, tn, ts in rounds)
tls_session = statistics.median(ts / tn for n, b, s, tn, ts in rounds)
print("ratio to nginx (median of %d): Basic %.2f, session %.2f (target >= 0.60)" % (len(rounds), basic, session))
print("over TLS, ratio to nginx over TLS (median of %d): session %.2f (target >= 0.80)" % (len(rounds), tls_session))
print("RESULT korvo-http-vs-nginx:basic %.4g" % basic)
print("RESULT korvo-http-vs-nginx:session %.4g" % session)
print("RESULT korvo-https-vs-nginx:session %.4g" % tls_session)
PY
