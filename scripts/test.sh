#!/usr/bin/env bash
# Installs what is needed, builds, runs every parser under the fuzzer for a
# short bounded time, starts the loopback mail servers the end-to-end tests
# use, runs the whole test suite, then builds, installs and runs the Debian
# package.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${MOX_BUILD_DIR:-$root/build}"
bash "$root/scripts/install-deps.sh" --for-tests
bash "$root/scripts/build.sh"

# Each parser under libFuzzer for a short, bounded time; any sanitizer report
# or crash fails the run.
bash "$root/scripts/fuzz.sh" all "${MOX_FUZZ_SECONDS:-30}"

export MOX_RIG_DIR="${MOX_RIG_DIR:-/tmp/mox-mailrig}"
if [ -f "$root/scripts/mailrig/start.sh" ]; then
  trap 'bash "$root/scripts/mailrig/stop.sh" || true' EXIT
  if ! bash "$root/scripts/mailrig/start.sh"; then
    # In CI a green run must mean the mail paths ran.
    if [ "${CI:-}" = "true" ]; then
      echo "mail rig did not start" >&2
      exit 1
    fi
    echo "mail rig did not start: the tests that need it will say so"
  fi
fi
(cd "$build" && ctest --output-on-failure -j 2 --timeout 600)

# The Debian package, installed, and the installed program's pass on the rig.
bash "$root/scripts/package-check.sh"
