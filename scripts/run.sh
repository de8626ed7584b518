#!/usr/bin/env bash
# Installs what is needed, builds, and starts the program. On the first start
# the program offers to create its database beside the executable.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
exec "${MOX_BUILD_DIR:-$root/build}/app/program/moxautoresponder" "$@"
