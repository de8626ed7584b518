#!/usr/bin/env bash
# Builds the benchmarks and prints their figures. Benchmarks that need the
# loopback mail servers start them first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${MOX_BUILD_DIR:-$root/build}"
bash "$root/scripts/install-deps.sh" --for-tests
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target bench -j "$(nproc)"

export MOX_RIG_DIR="${MOX_RIG_DIR:-/tmp/mox-mailrig}"
if ! [ -f "$MOX_RIG_DIR/rig.env" ]; then
  bash "$root/scripts/mailrig/start.sh"
  trap 'bash "$root/scripts/mailrig/stop.sh" || true' EXIT
fi

echo "== data store"
"$build/bench/store_bench"

echo "== mail routines"
"$build/bench/mail_bench"

echo "== processing pass"
"$build/bench/processing_bench"

echo "== pass window"
"$build/bench/pass_window_bench"

echo "== main window"
"$build/bench/menu_bench"

# The windows' benchmarks, each with its own script in bench/.
for part in "$root"/bench/*.sh; do
  [ -e "$part" ] || continue
  BUILD="$build" bash "$part"
done
