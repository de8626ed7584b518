#!/usr/bin/env bash
# The response editor's visual page: opening until editable, and memory.
set -euo pipefail
echo "== response editor"
"$BUILD/bench/response_editor_bench"
