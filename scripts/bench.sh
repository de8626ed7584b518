#!/usr/bin/env bash
# Builds the benchmarks and prints their figures. Benchmarks that need the
# loopback mail servers start them first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${MOX_BUILD_DIR:-$root/build}"
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target bench -j "$(nproc)"

echo "== data store"
"$build/bench/store_bench"
