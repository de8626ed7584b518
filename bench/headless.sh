#!/usr/bin/env bash
# Figures of "moxautoresponder --process" and the pass lock.
set -euo pipefail
echo "== pass without a display"
"$BUILD/bench/headless_bench"
