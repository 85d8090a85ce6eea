#!/usr/bin/env bash
# Runs the benchmarks and prints one table: every figure a ratio against its
# reference measured in the same run, beside its goal.
#
#   bench/run-all.sh [--quick] [--build-dir DIR] [--scale S] [--database host/port:path]
#                    [--only BENCH[,BENCH...]] [--no-build] [--strict]
#
#   --quick       tiny sizes: checks that every benchmark runs (a minute or two);
#                 its figures mean nothing
#   --build-dir   where the benchmarks are built (default $KORVO_BENCH_BUILD_DIR or build/);
#                 the bench targets are built there first with scripts/build.sh
#                 (KORVO_JOBS applies)
#   --scale       size of the scratch ERP databases against the demo store (default 0.05;
#                 1 is the full store, about two and a half minutes to fill per benchmark)
#   --database    an ERP database already filled by erp_demo_generate, used instead; its
#                 size sets the time limits and sample counts: --scale if given, else 1
#                 (the demo store)
#   --only        these benchmarks alone: log json soap erp statements http metrics methods cloud memory
#                 sessions wan
#   --no-build    use the programs already in the build directory
#   --strict      also exit 3 when a figure misses its goal
#
# Each benchmark prints lines "RESULT <name> <value>" on stdout among its own
# output (bench/README.md); the whole output of each goes to
# BUILD_DIR/bench-results/<bench>.log. The exit status is 1 when a benchmark
# failed to run or left out a figure; a missed goal shows as FAIL in the table.
# Needs the Firebird server (scripts/start-firebird.sh, started here when run
# as root), nginx, wrk and the openssl command (scripts/install-deps.sh).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

usage() { sed -n '2,/^set -euo/p' "${BASH_SOURCE[0]}" | sed '$d; s/^# \{0,1\}//'; exit "${1:-2}"; }
die() { echo "run-all: $*" >&2; exit 1; }

quick=0
build=1
strict=0
scale=0.05
scale_given=0
database=""
only=""
build_dir="${KORVO_BENCH_BUILD_DIR:-$root/build}"
while [[ $# -gt 0 ]]; do
  case "$1" in
    --quick) quick=1 ;;
    --no-build) build=0 ;;
    --strict) strict=1 ;;
    --build-dir) build_dir="${2:?--build-dir needs a value}"; shift ;;
    --scale) scale="${2:?--scale needs a value}"; scale_given=1; shift ;;
    --database) database="${2:?--database needs a value}"; shift ;;
    --only) only="${2:?--only needs a value}"; shift ;;
    -h|--help) usage 0 ;;
    *) echo "run-all: unknown option $1" >&2; usage >&2 ;;
  esac
  shift
done

all_benches=(log json soap erp statements http metrics methods cloud memory sessions wan)
selected=()
for bench in "${all_benches[@]}"; do
  if [[ -z $only || ",$only," == *",$bench,"* ]]; then selected+=("$bench"); fi
done
[[ ${#selected[@]} -gt 0 ]] || die "--only names none of: ${all_benches[*]}"

# Goals: "<= x" or ">= x" by figure name (a trailing * matches any suffix); a
# figure without a goal is shown for information.
goal_of() {
  case "$1" in
    log-1mb-vs-empty) echo "<= 1.5" ;;
    json-write-vs-nlohmann | json-read-vs-nlohmann) echo "<= 1.0" ;;
    erp-layer-vs-bare:*) echo "<= 1.10" ;;
    # The branch filter is the statement a store's size made slow: at least ten
    # times faster than its reference. Every other statement must not be
    # slower than its reference (the margin is a shared machine's noise); the
    # balance by branch, rewritten too, makes a twenty-fifth of its
    # reference's page fetches, but a page cache that holds the store makes
    # those fetches cheap, so its time ratio moves between 0.05 and 0.12 with
    # the server's cache.
    statement-vs-reference:branch-filter) echo "<= 0.10" ;;
    statement-vs-reference:*) echo "<= 1.10" ;;
    korvo-http-vs-nginx:*) echo ">= 0.6" ;;
    # Over TLS both sides pay the same record encryption, which narrows the
    # gap that the plain rows leave: the bar is higher.
    korvo-https-vs-nginx:*) echo ">= 0.8" ;;
    # Measuring each call must not cost the request path measurably.
    metrics-on-vs-off:*) echo ">= 0.97" ;;
    method-vs-erp:*) echo "<= 1.15" ;;
    method-p50-ms:*) echo "<= 50" ;;
    cloud-per-call-vs-shared:*) echo ">= 10" ;;
    memory-end-vs-10k:*) echo "<= 1.10" ;;
    # 32 sessions against one session of the same run: the cloud's waits
    # overlap, and no call waits long behind the others.
    sessions-calls-per-second-vs-one) echo ">= 1.5" ;;
    sessions-p99-vs-one-p50) echo "<= 10" ;;
    # The cloud a 50 ms round trip away (a delaying proxy): a call waits for
    # its one cloud round trip and at most 15 ms more; kept connections, at
    # most one per session of the 32, serve a thousand calls; and 32 sessions
    # at once leave no call waiting three times the median of one alone.
    # Connections made per call miss the first two by design.
    wan-p50-minus-rtt-ms:*) echo "<= 15" ;;
    wan-connections-per-1000-calls:*) echo "<= 32" ;;
    wan-sessions-p99-vs-one-p50:*) echo "<= 3" ;;
    # wan-sessions-p99-vs-no-delay-p99 is a reading, not a goal: 32 sessions on
    # 16 call threads wait one call for a thread, so the delay counts twice in
    # their p99; the figure is near 1 where the machine's cores are the queue
    # (2 cores) and near 2 where they are not.
    *) echo "" ;;
  esac
}

# Figures each benchmark must print (the methods benchmark: at least one line).
expected_of() {
  case "$1" in
    log) echo "log-1mb-vs-empty" ;;
    json) echo "json-write-vs-nlohmann json-read-vs-nlohmann" ;;
    soap) echo "soap-write-vs-pugixml-print soap-read-vs-pugixml-parse" ;;
    erp) echo "erp-layer-vs-bare:busiest erp-layer-vs-bare:ordinary" ;;
    statements) echo "statement-vs-reference:branch-filter statement-vs-reference:branch-balance statement-vs-reference:category-balance" ;;
    http) echo "korvo-http-vs-nginx:basic korvo-http-vs-nginx:session korvo-https-vs-nginx:session" ;;
    metrics) echo "metrics-on-vs-off:korvo" ;;
    methods) echo "method-vs-erp:*" ;;
    cloud) echo "cloud-per-call-vs-shared:rest cloud-per-call-vs-shared:tcp" ;;
    memory) echo "memory-end-vs-10k:http memory-end-vs-10k:tcp" ;;
    sessions) echo "sessions-calls-per-second sessions-p99-ms sessions-calls-per-second-vs-one sessions-p99-vs-one-p50" ;;
    wan) echo "wan-p50-minus-rtt-ms:rest wan-sessions-p99-vs-one-p50:rest wan-sessions-p99-vs-no-delay-p99:rest wan-connections-per-1000-calls:rest" \
              "wan-p50-minus-rtt-ms:tcp wan-sessions-p99-vs-one-p50:tcp wan-sessions-p99-vs-no-delay-p99:tcp wan-connections-per-1000-calls:tcp" \
              "wan-p50-minus-rtt-ms:rest-tls wan-sessions-p99-vs-one-p50:rest-tls wan-sessions-p99-vs-no-delay-p99:rest-tls wan-connections-per-1000-calls:rest-tls" ;;
  esac
}

# --- what the benchmarks need -------------------------------------------------

targets=()
for bench in "${selected[@]}"; do
  case "$bench" in
    log) targets+=(log_bench) ;;
    json) targets+=(cloud_json_bench) ;;
    soap) targets+=(soap_records_bench) ;;
    erp) targets+=(firebird_query_bench) ;;
    statements) targets+=(firebird_statement_bench) ;;
    http | memory) targets+=(korvo_datasnap_bench_server korvo_datasnap_load) ;;
    metrics) targets+=(korvo_datasnap_bench_server) ;;
    methods) targets+=(korvo_methods_latency_bench) ;;
    cloud) targets+=(korvo_cloud_calls_bench) ;;
    sessions) targets+=(korvo_methods_sessions_bench) ;;
    wan) targets+=(korvo_methods_wan_bench) ;;
  esac
done
read -r -a targets <<< "$(printf '%s\n' "${targets[@]}" | sort -u | tr '\n' ' ')"

mkdir -p "$build_dir"
build_dir="$(cd "$build_dir" && pwd)"
log_dir="$build_dir/bench-results"
rm -rf "$log_dir"
mkdir -p "$log_dir"

if [[ $build -eq 1 ]]; then
  echo "run-all: building ${targets[*]} in $build_dir (log: $log_dir/build.log)" >&2
  if ! KORVO_BUILD_TARGETS="${targets[*]}" "$root/scripts/build.sh" "$build_dir" \
       -DKORVO_BUILD_TESTS=ON -DKORVO_BUILD_BENCH=ON > "$log_dir/build.log" 2>&1; then
    tail -n 30 "$log_dir/build.log" >&2
    die "the build failed"
  fi
fi

needs() { [[ " ${selected[*]} " == *" $1 "* ]]; }

firebird="${KORVO_TEST_FIREBIRD:-127.0.0.1/3050}"
firebird_answers() { (exec 3<>"/dev/tcp/${firebird%%/*}/${firebird##*/}") 2>/dev/null; }
if needs erp || needs statements || needs methods || needs sessions || needs wan; then
  if ! firebird_answers; then
    [[ $(id -u) -eq 0 ]] || die "no Firebird server answers on $firebird: run scripts/start-firebird.sh as root"
    "$root/scripts/start-firebird.sh" >&2
  fi
fi
if needs metrics && ! command -v wrk > /dev/null; then die "wrk is missing: run scripts/install-deps.sh"; fi
if needs http; then
  for tool in nginx wrk openssl; do
    command -v "$tool" > /dev/null || die "$tool is missing: run scripts/install-deps.sh"
  done
fi

# --- sizes --------------------------------------------------------------------

bin="$build_dir/bench"
erp_store=(--scale "$scale")
[[ -n $database ]] && erp_store=(--database "$database")
# The size of the store the benchmarks work on: a given database is taken to
# be the demo store unless --scale says otherwise.
store_scale=$scale
[[ -n $database && $scale_given -eq 0 ]] && store_scale=1
if [[ $quick -eq 1 ]]; then
  gbench=(--benchmark_min_time=0.01)
  timeout_seconds=180
  [[ -z $database ]] && erp_store=(--scale 0.002)
  erp_scale=0.002
  erp_min_time=0.01
  erp_repetitions=2
  statement_rounds=2
  log_min_time=0.01
  http_seconds=1
  http_rounds=1
  methods_iterations=5
  methods_budget=0
  cloud_args=(8 20 1)
  memory_args=(20000 100)
  sessions_args=(--sessions 8 --seconds 2)
  # Fewer than 1,000 calls: its connections per 1,000 calls overstate a pool's.
  wan_args=(--calls 10 --sessions 8 --session-calls 4)
else
  gbench=(--benchmark_repetitions=5 --benchmark_enable_random_interleaving=true --benchmark_min_time=0.2)
  # Filling a scratch ERP database takes about 150 s per unit of scale (twice
  # that on a busy machine); a given database is not filled, but its
  # statements take longer in proportion.
  timeout_seconds=$(awk -v scale="$store_scale" 'BEGIN { printf "%d", 420 + 300 * scale }')
  erp_scale=$scale
  erp_min_time=0.1
  erp_repetitions=10
  statement_rounds=21
  log_min_time=0.1
  http_seconds=10
  http_rounds=5
  # Seven methods, each called and its statements run once per iteration: on
  # a large store fewer samples, and a budget per method that ends a method's
  # sample early (after at least 15) when the machine is slow, so that the
  # row finishes within the time limit at any size.
  methods_iterations=$(awk -v scale="$store_scale" 'BEGIN { printf "%d", (scale > 0.25) ? 50 : 100 }')
  methods_budget=$(awk -v scale="$store_scale" -v limit="$timeout_seconds" -v given="${database:+1}" \
                     'BEGIN { fill = given ? 0 : scale * 300; printf "%d", (limit - fill - 60) / 7 }')
  cloud_args=(32 20 4)
  memory_args=(1000000 1000)
  sessions_args=(--sessions 32 --seconds 20)
  # Per transport 53 calls alone (and as many without the delay) and 32
  # sessions of 1 + 32 calls: over a thousand calls, 20 to 30 s at three or
  # four round trips a call. The round trip is 50 ms at both sizes.
  wan_args=(--calls 50 --sessions 32 --session-calls 32)
fi
erp_env=(KORVO_BENCH_ERP_SCALE="$erp_scale")
[[ -n $database ]] && erp_env=(KORVO_BENCH_ERP_DATABASE="$database")

# Sets `command` to the benchmark's command line.
set_command() {
  case "$1" in
    # Refilling the megabyte between rounds, untimed, takes most of its time.
    log) command=("$bin/util/log_bench" "${gbench[@]}" "--benchmark_min_time=$log_min_time") ;;
    json) command=("$bin/documents/cloud_json_bench" "${gbench[@]}") ;;
    soap) command=("$bin/soap/soap_records_bench" "${gbench[@]}") ;;
    # Its times are mostly the Firebird server's and vary widely on a busy
    # machine: more, shorter repetitions give a steadier median.
    erp) command=(env "${erp_env[@]}" "$bin/firebird/firebird_query_bench" "${gbench[@]}"
                  "--benchmark_repetitions=$erp_repetitions" "--benchmark_min_time=$erp_min_time") ;;
    statements) command=(env "${erp_env[@]}" "$bin/firebird/firebird_statement_bench" --rounds "$statement_rounds") ;;
    http) command=("$root/bench/datasnap/wrk_vs_nginx.sh" "$build_dir" "$http_seconds" "$http_rounds") ;;
    # More rounds than the nginx comparison: a 3% difference is within one
    # round's noise on a shared machine.
    metrics) command=("$root/bench/datasnap/metrics_overhead.sh" "$build_dir" "$((http_seconds * 2))"
                      "$((http_rounds * 2))") ;;
    methods) command=("$bin/servermethods/korvo_methods_latency_bench" "${erp_store[@]}"
                      --iterations "$methods_iterations" --budget-seconds "$methods_budget") ;;
    cloud) command=("$bin/cloud/korvo_cloud_calls_bench" "${cloud_args[@]}") ;;
    memory) command=("$root/bench/datasnap/load.sh" "$build_dir" "${memory_args[@]}") ;;
    sessions) command=("$bin/servermethods/korvo_methods_sessions_bench" "${erp_store[@]}" "${sessions_args[@]}") ;;
    wan) command=("$bin/servermethods/korvo_methods_wan_bench" "${erp_store[@]}" --rtt-ms 50 "${wan_args[@]}") ;;
  esac
}

describe() {
  case "$1" in
    log) echo "log writer: 1 MB log against an empty one" ;;
    json) echo "JSON writer and reader against nlohmann-json" ;;
    soap) echo "SOAP record writer and reader against pugixml's own half" ;;
    erp) echo "ERP layer against the bare Firebird client" ;;
    statements) echo "each ERP statement against its reference text" ;;
    http) echo "korvo over HTTP and HTTPS against nginx (wrk)" ;;
    metrics) echo "korvo over HTTP measured against not measured (wrk)" ;;
    methods) echo "each remote method against its own ERP statements" ;;
    cloud) echo "cloud calls: per-call connections against one locked" ;;
    memory) echo "resident memory: end of the load against after 10,000" ;;
    sessions) echo "32 sessions with a slow cloud against one session" ;;
    wan) echo "the cloud 50 ms away, plain and TLS: round trips, connections" ;;
  esac
}

# --- running ------------------------------------------------------------------

running=""
stop() {
  trap - INT TERM
  if [[ -n $running ]]; then
    kill -TERM "$running" 2>/dev/null || true
    wait "$running" 2>/dev/null || true
  fi
  echo "run-all: interrupted" >&2
  exit 130
}
trap stop INT TERM

results="$log_dir/results"
: > "$results"
failed=()
timings=()
started=$SECONDS
for bench in "${selected[@]}"; do
  set_command "$bench"
  log="$log_dir/$bench.log"
  printf 'run-all: %-9s %s ... ' "$bench" "$(describe "$bench")" >&2
  begin=$SECONDS
  status=0
  # timeout runs the benchmark in a process group of its own, out of reach of
  # the terminal's Ctrl-C: an interrupt is handed on to it.
  timeout --kill-after=10 "$timeout_seconds" "${command[@]}" > "$log" 2>&1 < /dev/null &
  running=$!
  wait "$running" || status=$?
  running=""
  took=$((SECONDS - begin))
  timings+=("$(printf '%-9s %4d s' "$bench" "$took")")
  grep -E '^RESULT [^ ]+ [^ ]+$' "$log" | sed "s/^RESULT /$bench /" >> "$results" || true
  if [[ $status -ne 0 ]]; then
    [[ $status -eq 124 ]] && echo "timed out after $timeout_seconds s" >&2 || echo "failed (exit $status)" >&2
    failed+=("$bench")
    echo "$bench: exit $status; the end of $log:" >&2
    tail -n 15 "$log" | sed 's/^/    /' >&2
    continue
  fi
  missing=()
  for name in $(expected_of "$bench"); do
    if [[ $name == *'*' ]]; then
      grep -q "^$bench ${name%\*}" "$results" || missing+=("$name")
    else
      grep -q "^$bench $name " "$results" || missing+=("$name")
    fi
  done
  if [[ ${#missing[@]} -gt 0 ]]; then
    echo "ran, but printed no ${missing[*]}" >&2
    failed+=("$bench")
  else
    echo "$took s" >&2
  fi
done
total=$((SECONDS - started))

# --- the table ----------------------------------------------------------------

missed=0
{
  [[ $quick -eq 1 ]] && echo "quick run: tiny sizes, the figures only show that each benchmark runs"
  printf '%-46s %10s  %-8s %s\n' "figure (ratio against its reference)" "value" "goal" "result"
  printf '%-46s %10s  %-8s %s\n' "$(printf '%.0s-' {1..46})" "----------" "--------" "------"
  while read -r bench name value; do
    goal="$(goal_of "$name")"
    if [[ -z $goal ]]; then
      verdict="info"
    elif awk -v v="$value" -v op="${goal%% *}" -v g="${goal##* }" \
           'BEGIN { exit !((op == "<=" && v + 0 <= g + 0) || (op == ">=" && v + 0 >= g + 0)) }'; then
      verdict="PASS"
    else
      verdict="FAIL"
      missed=1
    fi
    printf '%-46s %10s  %-8s %s\n' "$name" "$value" "${goal:--}" "$verdict"
  done < "$results"
  for bench in "${failed[@]}"; do
    printf '%-46s %10s  %-8s %s\n' "$bench (benchmark)" "-" "-" "ERROR: see $log_dir/$bench.log"
  done
  echo
  echo "time per benchmark (total $total s):"
  printf '  %s\n' "${timings[@]}"
}

if [[ ${#failed[@]} -gt 0 ]]; then exit 1; fi
if [[ $strict -eq 1 && $missed -eq 1 ]]; then exit 3; fi
exit 0
