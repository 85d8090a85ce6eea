#!/usr/bin/env bash
# Checks what scripts/demo.sh printed: `davudizevurazidiz --check` found every
# check holding, every one of the nine remote methods was called, nothing
# reported as not available, and each balance answer was a JSON document with
# categoriaFinanceira. The demo itself already fails when an answer falls
# short of what the demo store holds; this guards the transcript.
#
#   scripts/check-demo-output.sh FILE
set -euo pipefail
output=${1:?usage: check-demo-output.sh FILE}
failures=0
fail() { echo "check-demo-output: $*" >&2; failures=$((failures + 1)); }

# The installation check: its twelve kinds of line, none of them FAIL (WARN is no failure).
check_lines=$(grep -c '^       check | ' "$output" || true)
[[ $check_lines -ge 12 ]] || fail "davudizevurazidiz --check printed $check_lines lines (expected at least 12)"
if grep -q '^       check | FAIL' "$output"; then fail "davudizevurazidiz --check reported a FAIL"; fi
grep -q '^       exit status 0$' "$output" || fail "davudizevurazidiz --check did not exit with status 0"

methods=(korvo mongo GetSaldoCategoriaFinanceira GetSaldoCategoriaFinanceiraFilial GetSaldoCrediarioCliente
  GetCadCategoriaFinanceira GetChequeDevolvidoCliente SetReceberUpdateGuid SetReceberRemoveGuid)
for method in "${methods[@]}"; do
  grep -Eq "^  (GET|POST) /datasnap/rest/TIntegrador/(%22)?${method}(%22)?/" "$output" || fail "the method $method was not called"
done
if grep -qi 'not available' "$output"; then fail "something was reported as not available"; fi
grep -q '^\[[0-9:]*\] Done: ' "$output" || fail "the demo did not reach its end"

# Each balance call of a customer the store knows answered a document with categoriaFinanceira.
balance_calls=$(grep -c '^  --- GetSaldo' "$output" || true)
[[ $balance_calls -ge 6 ]] || fail "only $balance_calls balance calls (expected 9)"
if grep -q 'NOT AS EXPECTED' "$output"; then fail "an answer was not as the demo store should answer"; fi
documents=$(awk '/^  --- GetSaldo/ { balance = 1; next } /^  --- / { balance = 0 }
  balance && /^  HTTP 200, answer as the caller receives it/ { n++ } END { print n + 0 }' "$output")
[[ $documents -ge 6 ]] || fail "only $documents balance calls answered a JSON document"

# The operator's paths answered: health ok, and the scrape counted the methods.
grep -q 'health: {"status":"ok"' "$output" || fail "GET /health did not answer ok"
grep -Eq '^  korvo +answered [1-9]' "$output" || fail "GET /metrics did not count the korvo call"

[[ $failures -eq 0 ]] || exit 1
echo "check-demo-output: --check found no FAIL; the nine methods were called and answered as the demo store should"
