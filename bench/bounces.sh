#!/usr/bin/env bash
# Bounce management figures: purge, register, phrase check.
set -euo pipefail
echo "== bounce management"
"$BUILD/bench/bounce_bench"
