#!/usr/bin/env bash
# Installs every system package that building, testing and running the service needs.
# Debian 12 (bookworm); run as root.
set -euo pipefail

packages=(
  # tool chain
  build-essential cmake ninja-build lld pkg-config git ccache clang libclang-rt-14-dev
  # the format and naming checks: clang-format 16 knows where a requires clause goes; the
  # word lists tell an English identifier from a Portuguese one
  clang-format-16 clang-tidy wamerican wbritish wbrazilian
  # libraries
  libsqlite3-dev sqlite3
  firebird-dev libfbclient2
  libboost1.81-dev
  nlohmann-json3-dev
  libsystemd-dev
  libpugixml-dev libcurl4-openssl-dev libssl-dev
  # tests, benchmarks and the demo
  libgtest-dev libgmock-dev libbenchmark-dev
  firebird3.0-server firebird3.0-utils
  wrk nginx-light procps curl jq openssl sslscan
  # the Debian package: debhelper builds it, lintian checks it
  debhelper lintian
  # the web-service client tests: a strict XML parser and a SOAP server of spyne;
  # the metrics tests: a Prometheus text parser
  libxml2-utils python3-spyne python3-prometheus-client
)

export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${packages[@]}"
