#!/usr/bin/env bash
# Stops the loopback mail rig started by start.sh and takes its test
# authority out of the system store. Safe to run when nothing is running.
# The rig folder stays, so its logs can still be read.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=common.sh
source "$here/common.sh"

# Both masters take their children down on SIGTERM; they are signalled
# together and awaited, which is quicker than "postfix stop" and "doveadm
# stop" one after the other.
pid_from() { # pid-file
  [ -f "$1" ] || return 0
  local pid
  pid=$(head -n 1 "$1" | tr -dc '0-9')
  [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null && echo "$pid"
  return 0
}
pids="$(pid_from "$RIG_DIR/postfix-queue/pid/master.pid") $(pid_from "$RIG_DIR/dovecot-run/master.pid")"
for pid in $pids; do kill -TERM "$pid" 2>/dev/null; done
for _ in $(seq 100); do
  alive=""
  for pid in $pids; do kill -0 "$pid" 2>/dev/null && alive="$alive $pid"; done
  pids=$alive
  [ -z "$pids" ] && break
  sleep 0.1
done
for pid in $pids; do kill -KILL "$pid" 2>/dev/null; done

# update-ca-certificates rebuilds the bundle without the authority but would
# leave the links to the deleted file behind, so they go first.
store_changed=""
if [ -e "$RIG_SYSTEM_CA" ]; then
  rm -f "$RIG_SYSTEM_CA"
  store_changed=1
fi
links=$(find /etc/ssl/certs -maxdepth 1 -type l \( -name mox-rig-ca.pem -o -lname mox-rig-ca.pem \) -print -delete 2>/dev/null)
[ -n "$links" ] && store_changed=1
if [ -n "$store_changed" ]; then
  update-ca-certificates >/dev/null 2>&1 || echo "mail rig: update-ca-certificates failed" >&2
fi
exit 0
