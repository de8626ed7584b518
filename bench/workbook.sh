#!/usr/bin/env bash
# Workbook (.xlsx) export and import figures.
set -euo pipefail
echo "== workbooks"
"$BUILD/bench/workbook_bench"
