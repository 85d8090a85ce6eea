# Shared by the wrk benchmarks of the remote-method server; sourced, not run.
# The caller sets per_round (seconds of one wrk run), as wrk_arguments does.

# wrk_arguments BUILD_DIR [SECONDS] [ROUNDS]: the command line of these
# benchmarks. Sets build_dir, seconds, rounds and per_round: SECONDS split
# into ROUNDS, at least one second each.
wrk_arguments() {
  build_dir="$(cd "${1:?usage: $0 BUILD_DIR [SECONDS] [ROUNDS]}" && pwd)"
  seconds="${2:-10}"
  rounds="${3:-1}"
  per_round=$((seconds / rounds))
  [[ $per_round -ge 1 ]] || per_round=1
}

# A loopback port free a moment ago.
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# keep_session URL [CA_FILE]: a session as a till keeps one, made with Basic
# credentials and sent back once, which moves it out of the probation tier;
# prints its id. An https URL is verified against CA_FILE (a self-signed
# certificate serves as its own authority).
keep_session() {
  python3 - "$@" <<'PY'
import ssl, sys, urllib.request
context = ssl.create_default_context(cafile=sys.argv[2]) if len(sys.argv) > 2 else None
def call(headers):
    return urllib.request.urlopen(urllib.request.Request(sys.argv[1], headers=headers), context=context)
session = call({"Authorization": "Basic a29ydm86cWVsdW43MzYyPQ=="}).headers["Pragma"].split(",")[0].split("=", 1)[1]
call({"Pragma": "dssession=" + session}).read()
print(session)
PY
}

# wrk_rate LABEL WRK-ARGUMENTS...: requests per second of one wrk run (2
# threads, 64 connections, per_round seconds), printed with LABEL on standard
# error and alone on standard output. A rate counts only if every answer was
# a success.
wrk_rate() {
  local label="$1"; shift
  local report rps
  report="$(wrk -t2 -c64 -d"${per_round}s" "$@")" || return 1
  if grep -q 'Non-2xx' <<< "$report"; then
    echo "$label: $(grep 'Non-2xx' <<< "$report")" >&2
    return 1
  fi
  rps="$(awk '/Requests\/sec/ {print $2}' <<< "$report")"
  printf '%-46s %12s req/s\n' "$label" "$rps" >&2
  echo "$rps"
}
