#!/usr/bin/env bash
# A mailing to 1,000 subscribers on the loopback rig, next to smtp-source.
# The rig is shared: the whole run holds its lock.
set -euo pipefail
echo "== mailing to a list"
flock /tmp/mox-rig.lock "$BUILD/bench/mailing_bench" "${MOX_MAILING_BENCH_BUDGET:-120}"
