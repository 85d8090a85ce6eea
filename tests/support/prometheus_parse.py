"""Reads the Prometheus text exposition format on standard input with the
parser of the official Python client and writes what it understood as JSON:
a list of families, each with its name, type and samples. Exits 3 when the
client is not installed, 1 when the text does not parse."""
import json
import sys

try:
    from prometheus_client.parser import text_string_to_metric_families
except ImportError:
    sys.exit(3)

try:
    families = []
    for family in text_string_to_metric_families(sys.stdin.read()):
        families.append({
            "name": family.name,
            "type": family.type,
            "samples": [{"name": s.name, "labels": s.labels, "value": s.value} for s in family.samples],
        })
except Exception as error:  # the parser raises plain ValueError and friends
    print(error, file=sys.stderr)
    sys.exit(1)
json.dump(families, sys.stdout)
