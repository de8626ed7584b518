#!/usr/bin/env bash
# The response editor's preview and its plain text made from HTML.
set -euo pipefail
echo "== message preview"
"$BUILD/bench/preview_bench"
