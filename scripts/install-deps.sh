#!/usr/bin/env bash
# Installs the Debian 12 packages that building and running the program need;
# with --for-tests also what only the tests use: the fuzzing compiler, the
# loopback mail servers, the virtual display and the checkers of the
# package's desktop entry and metadata. Idempotent and quiet when
# everything is already present.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config dpkg-dev
  qt6-base-dev libgl-dev
  qt6-webengine-dev libxlsxwriter-dev libminizip-dev
  firebird3.0-server-core firebird-dev libfbclient2 firebird3.0-utils
  libcurl4-openssl-dev libgmime-3.0-dev
  googletest libgtest-dev
  ca-certificates
)
if [ "${1:-}" = "--for-tests" ]; then
  PACKAGES+=(
    clang libclang-rt-14-dev
    dovecot-core dovecot-pop3d dovecot-lmtpd postfix
    openssl
    xvfb xauth
    desktop-file-utils appstream
  )
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
# Package scripts must not start the system-wide mail daemons: the tests run
# their own copies on loopback ports.
created_policy=""
if [ ! -e /usr/sbin/policy-rc.d ]; then
  printf '#!/bin/sh\nexit 101\n' | $SUDO tee /usr/sbin/policy-rc.d >/dev/null
  $SUDO chmod +x /usr/sbin/policy-rc.d
  created_policy=1
fi
cleanup() { [ -n "$created_policy" ] && $SUDO rm -f /usr/sbin/policy-rc.d; return 0; }
trap cleanup EXIT

export DEBIAN_FRONTEND=noninteractive
# postfix asks how it is to be configured; the rig brings its own configuration.
echo "postfix postfix/main_mailer_type select No configuration" | $SUDO debconf-set-selections
apt_opts=(-o DPkg::Lock::Timeout=600 -y -qq)
$SUDO apt-get "${apt_opts[@]}" update >/dev/null
$SUDO apt-get "${apt_opts[@]}" install --no-install-recommends "${missing[@]}" >/dev/null
