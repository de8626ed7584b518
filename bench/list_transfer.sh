#!/usr/bin/env bash
# List import (CSV and workbook into a list table) and export figures.
set -euo pipefail
echo "== list import and export"
"$BUILD/bench/list_transfer_bench"
