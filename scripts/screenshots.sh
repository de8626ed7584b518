#!/usr/bin/env bash
# Takes the README's pictures of the main window and of the pass window on a
# virtual display, into docs/. The pass reads the loopback mail rig's
# mailboxes (leaving their messages); it is started when it is not running.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${MOX_BUILD_DIR:-$root/build}"
bash "$root/scripts/install-deps.sh" --for-tests
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target mox_ui_screenshots -j "$(nproc)"

export MOX_RIG_DIR="${MOX_RIG_DIR:-/tmp/mox-mailrig}"
if [ ! -f "$MOX_RIG_DIR/rig.env" ] && [ -f "$root/scripts/mailrig/start.sh" ]; then
  if bash "$root/scripts/mailrig/start.sh"; then
    trap 'bash "$root/scripts/mailrig/stop.sh" || true' EXIT
  else
    echo "mail rig did not start: the pass window will show connection errors"
  fi
fi

mkdir -p "$root/docs"
# A screen of a common laptop size, so that the pictures read well.
xvfb-run --auto-servernum --server-args="-screen 0 1280x800x24 -dpi 96" \
  env QT_QPA_PLATFORM=xcb "$build/tests/ui/mox_ui_screenshots" "$root/docs"
