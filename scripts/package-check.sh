#!/usr/bin/env bash
# Builds the Debian package in the build folder, installs it with apt-get
# (again when this version is installed already, so the check runs this build),
# and runs the installed program: --version, then one processing pass
# without a display on a fresh program folder against the loopback mail rig
# (a subscription request waits in the rig's mailbox; the pass must add the
# subscriber and send the welcome). Any error fails the run. Needs root (or
# sudo) for the installation, and the build's test tools.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${MOX_BUILD_DIR:-$root/build}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
fail() { echo "package check: $*" >&2; exit 1; }

cd "$build"
rm -f moxautoresponder_*.deb
cpack -G DEB >/dev/null || fail "cpack -G DEB failed"
debs=(moxautoresponder_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single package"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get -o DPkg::Lock::Timeout=600 -y -qq install --reinstall --no-install-recommends "./${debs[0]}" >/dev/null \
  || fail "the package did not install"
echo "installed ${debs[0]}"

/usr/bin/moxautoresponder --version || fail "the installed program does not start"

folder=$(mktemp -d)
home=$(mktemp -d)
trap 'rm -rf "$folder" "$home"' EXIT

# Without --folder the installed program looks in the user's data folder,
# never beside itself in /usr/bin (even as root), and creates nothing there.
status=0
output=$(env -u XDG_DATA_HOME HOME="$home" /usr/bin/moxautoresponder --process 2>&1) || status=$?
[ $status -eq 2 ] || fail "without a database the installed program ended with status $status: $output"
grep -qF "$home/.local/share/mox-autoresponder/data/fibemail.fdb" <<<"$output" \
  || fail "the installed program does not look in the user's data folder: $output"
[ ! -e /usr/bin/data ] || fail "the installed program made /usr/bin/data"
prepared=0
"$build/tests/package/mox_package_pass_database" "$folder" || prepared=$?
if [ $prepared -eq 3 ] && [ "${CI:-}" != "true" ]; then
  echo "package check: the mail rig does not answer; the pass of the installed program is skipped"
  exit 0
fi
[ $prepared -eq 0 ] || fail "the program folder for the pass could not be prepared"

status=0
output=$(/usr/bin/moxautoresponder --process --folder "$folder" 2>&1) || status=$?
echo "$output"
[ $status -eq 0 ] || fail "the installed program's pass ended with status $status"
grep -q '^ERR' <<<"$output" && fail "the installed program's pass logged an error"
grep -qx 'SMTP: Email sent to subscriber@rig.test' <<<"$output" \
  || fail "the installed program's pass did not send the welcome"
compgen -G "$folder/Logs/arlog_*.txt" >/dev/null || fail "the pass left no log file"
echo "package check: the installed program ran a pass"
