# Shared settings of the loopback mail rig; sourced by start.sh and stop.sh.
# Every path the rig writes lies under $MOX_RIG_DIR, except the trusted test
# authority, which has to live in the system store while the rig runs.

RIG_DIR="${MOX_RIG_DIR:-/tmp/mox-mailrig}"
RIG_MARKER="$RIG_DIR/.mox-mailrig"
RIG_TEMPLATES="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/templates"

RIG_HOST=127.0.0.1
RIG_DOMAIN=rig.test
RIG_USERS="responder subscriber alice bob"
RIG_PASSWORD_SUFFIX=-secret
RIG_MAIL_OWNER=moxrig   # owns the maildirs; created on first start

RIG_POP3_PORT=10110
RIG_POP3S_PORT=10995
RIG_SMTP_PORT=10025
RIG_SMTP_AUTH_PORT=10026
RIG_SMTP_SECURE_PORT=10587
RIG_SMTPS_PORT=10465
RIG_UNTRUSTED_PORT=10996
RIG_PORTS="$RIG_POP3_PORT $RIG_POP3S_PORT $RIG_SMTP_PORT $RIG_SMTP_AUTH_PORT $RIG_SMTP_SECURE_PORT $RIG_SMTPS_PORT $RIG_UNTRUSTED_PORT"

RIG_SYSTEM_CA=/usr/local/share/ca-certificates/mox-rig-ca.crt

# The rig deletes its folder on every start; refuse anything that does not
# look like a folder it made itself.
rig_check_dir() {
  case "$RIG_DIR" in
    /*) ;;
    *) echo "mail rig: MOX_RIG_DIR must be an absolute path: $RIG_DIR" >&2; return 1 ;;
  esac
  case "$RIG_DIR" in
    / | /tmp | /tmp/ | *..*) echo "mail rig: refusing to use $RIG_DIR as the rig folder" >&2; return 1 ;;
  esac
  if [ -d "$RIG_DIR" ] && [ ! -e "$RIG_MARKER" ] && [ -n "$(ls -A "$RIG_DIR" 2>/dev/null)" ]; then
    echo "mail rig: $RIG_DIR exists, is not empty and was not made by the rig; choose another MOX_RIG_DIR" >&2
    return 1
  fi
}

rig_port_answers() {
  timeout 1 bash -c "exec 3<>/dev/tcp/$RIG_HOST/$1" 2>/dev/null
}
