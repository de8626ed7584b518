#!/usr/bin/env bash
# The list maintenance window on a list of 100,000 rows.
set -euo pipefail
echo "== list maintenance"
"$BUILD/bench/maintain_list_bench"
