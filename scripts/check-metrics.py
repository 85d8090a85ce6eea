#!/usr/bin/python3
"""Reads a scrape of GET /metrics with the official Prometheus client's parser
and checks that each named method was counted at least once.

    scripts/check-metrics.py FILE METHOD...

Prints each method's calls by outcome; exits 1 when the text does not parse
or a method has no call, 3 when python3-prometheus-client is not installed."""
import collections
import sys

try:
    from prometheus_client.parser import text_string_to_metric_families
except ImportError:
    print("check-metrics: python3-prometheus-client is not installed", file=sys.stderr)
    sys.exit(3)

path, methods = sys.argv[1], sys.argv[2:]
with open(path, encoding="utf-8") as scrape:
    text = scrape.read()
calls = collections.defaultdict(dict)
try:
    for family in text_string_to_metric_families(text):
        for sample in family.samples:
            if sample.name == "davudizevurazidiz_calls_total":
                calls[sample.labels["method"]][sample.labels["outcome"]] = sample.value
except Exception as error:  # the parser raises plain ValueError and friends
    print("check-metrics: the scrape does not parse: %s" % error, file=sys.stderr)
    sys.exit(1)

missing = []
for method in methods:
    outcomes = calls.get(method, {})
    counted = {outcome: int(value) for outcome, value in outcomes.items() if value}
    print("  %-36s %s" % (method, ", ".join("%s %d" % item for item in sorted(counted.items())) or "no call"))
    if not counted:
        missing.append(method)
if missing:
    print("check-metrics: no call counted for %s" % ", ".join(missing), file=sys.stderr)
    sys.exit(1)
