#!/usr/bin/env bash
# Starts the loopback mail rig the end-to-end tests talk to: Dovecot (POP3,
# LMTP, SASL) and Postfix (SMTP on four ports plus an untrusted TLS port),
# all on 127.0.0.1, with a test certificate authority trusted by the system
# store for the duration of the run. Everything is made fresh on each start.
# On success $MOX_RIG_DIR/rig.env describes the rig; see README.md beside
# this script.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=common.sh
source "$here/common.sh"
started_at=$(date +%s%N)

show_logs() {
  local log
  for log in "$RIG_DIR"/logs/*; do
    [ -f "$log" ] || continue
    echo "---- last lines of $log" >&2
    tail -n 30 "$log" >&2
  done
}
fail() {
  echo "mail rig: $*" >&2
  show_logs
  bash "$here/stop.sh" # nothing half-started stays behind
  exit 1
}

render() { # template target
  sed -e "s|@RIG@|$RIG_DIR|g" -e "s|@HOST@|$RIG_HOST|g" -e "s|@DOMAIN@|$RIG_DOMAIN|g" \
      -e "s|@MAIL_UID@|$mail_uid|g" \
      -e "s|@POP3_PORT@|$RIG_POP3_PORT|g" -e "s|@POP3S_PORT@|$RIG_POP3S_PORT|g" \
      -e "s|@SMTP_PORT@|$RIG_SMTP_PORT|g" -e "s|@SMTP_AUTH_PORT@|$RIG_SMTP_AUTH_PORT|g" \
      -e "s|@SMTP_SECURE_PORT@|$RIG_SMTP_SECURE_PORT|g" -e "s|@SMTPS_PORT@|$RIG_SMTPS_PORT|g" \
      -e "s|@UNTRUSTED_PORT@|$RIG_UNTRUSTED_PORT|g" \
      "$RIG_TEMPLATES/$1" >"$2"
}

[ "$(id -u)" -eq 0 ] || { echo "mail rig: start.sh must run as root" >&2; exit 1; }
for tool in dovecot doveconf postfix openssl update-ca-certificates; do
  command -v "$tool" >/dev/null || { echo "mail rig: $tool is missing; run scripts/install-deps.sh --for-tests" >&2; exit 1; }
done
rig_check_dir

bash "$here/stop.sh"
for port in $RIG_PORTS; do
  if rig_port_answers "$port"; then
    echo "mail rig: port $port on $RIG_HOST is taken by another program" >&2
    exit 1
  fi
done

rm -rf "$RIG_DIR"
mkdir -p "$RIG_DIR"
chmod 0755 "$RIG_DIR"
touch "$RIG_MARKER"
mkdir -p "$RIG_DIR"/{logs,tls,dovecot,dovecot-state,postfix,postfix-queue,postfix-data,mail}
chown postfix:postfix "$RIG_DIR/postfix-data"

# The maildirs belong to an unprivileged user of their own; Dovecot refuses
# to deliver as root.
if ! id -u "$RIG_MAIL_OWNER" >/dev/null 2>&1; then
  useradd --system --user-group --no-create-home --home-dir /nonexistent \
          --shell /usr/sbin/nologin "$RIG_MAIL_OWNER"
fi
mail_uid=$(id -u "$RIG_MAIL_OWNER")
mail_gid=$(id -g "$RIG_MAIL_OWNER")

# --- certificates -----------------------------------------------------------
tls="$RIG_DIR/tls"
make_authority() { # name subject
  openssl req -x509 -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
    -keyout "$tls/$1.key" -out "$tls/$1.crt" -days 30 -subj "$2" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"
}
make_server_cert() { # name authority
  openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
    -keyout "$tls/$1.key" -out "$tls/$1.csr" -subj "/CN=localhost"
  printf '%s\n' "subjectAltName=DNS:localhost,IP:127.0.0.1" "basicConstraints=CA:FALSE" \
    "keyUsage=critical,digitalSignature,keyEncipherment" "extendedKeyUsage=serverAuth" >"$tls/$1.ext"
  openssl x509 -req -in "$tls/$1.csr" -CA "$tls/$2.crt" -CAkey "$tls/$2.key" -CAcreateserial \
    -days 30 -extfile "$tls/$1.ext" -out "$tls/$1.crt"
}
{
  make_authority ca "/O=Mox mail rig/CN=Mox mail rig test authority"
  make_server_cert server ca
  make_authority untrusted-ca "/O=Mox mail rig/CN=Untrusted test authority"
  make_server_cert untrusted untrusted-ca
} >>"$RIG_DIR/logs/certificates.log" 2>&1 || fail "could not make the test certificates"
chmod 0600 "$tls"/*.key

cp "$tls/ca.crt" "$RIG_SYSTEM_CA"
update-ca-certificates >>"$RIG_DIR/logs/certificates.log" 2>&1 \
  || fail "update-ca-certificates failed"

# --- Dovecot ----------------------------------------------------------------
render dovecot.conf "$RIG_DIR/dovecot/dovecot.conf"
users="$RIG_DIR/dovecot/users"
: >"$users"
for name in $RIG_USERS; do
  home="$RIG_DIR/mail/$name"
  echo "$name@$RIG_DOMAIN:{PLAIN}$name$RIG_PASSWORD_SUFFIX:$mail_uid:$mail_gid::$home::" >>"$users"
  mkdir -p "$home/Maildir/new" "$home/Maildir/cur" "$home/Maildir/tmp"
done
chmod 0644 "$users"
chown -R "$mail_uid:$mail_gid" "$RIG_DIR/mail"
chmod 0755 "$RIG_DIR/mail"

doveconf -c "$RIG_DIR/dovecot/dovecot.conf" -n >"$RIG_DIR/dovecot/effective.conf" 2>>"$RIG_DIR/logs/dovecot-start.log" \
  || fail "the Dovecot configuration does not load"
dovecot -c "$RIG_DIR/dovecot/dovecot.conf" </dev/null >>"$RIG_DIR/logs/dovecot-start.log" 2>&1 \
  || fail "Dovecot did not start"

# --- Postfix ----------------------------------------------------------------
render main.cf "$RIG_DIR/postfix/main.cf"
render master.cf "$RIG_DIR/postfix/master.cf"
postfix -c "$RIG_DIR/postfix" start </dev/null >>"$RIG_DIR/logs/postfix-start.log" 2>&1 \
  || fail "Postfix did not start"

# --- wait until everything answers --------------------------------------------
deadline=$(( $(date +%s) + 20 ))
waiting_for() {
  local port
  for port in $RIG_PORTS; do rig_port_answers "$port" || { echo "port $port"; return; }; done
  local socket
  for socket in lmtp auth-postfix; do
    [ -S "$RIG_DIR/dovecot-run/$socket" ] || { echo "Dovecot socket $socket"; return; }
  done
}
while missing=$(waiting_for) && [ -n "$missing" ]; do
  [ "$(date +%s)" -lt "$deadline" ] || fail "gave up waiting for $missing"
  sleep 0.1
done

env_file="$RIG_DIR/rig.env"
cat >"$env_file.new" <<ENV
MOX_RIG_HOST=$RIG_HOST
MOX_RIG_DOMAIN=$RIG_DOMAIN
MOX_RIG_POP3_PORT=$RIG_POP3_PORT
MOX_RIG_POP3S_PORT=$RIG_POP3S_PORT
MOX_RIG_SMTP_PORT=$RIG_SMTP_PORT
MOX_RIG_SMTP_AUTH_PORT=$RIG_SMTP_AUTH_PORT
MOX_RIG_SMTP_SECURE_PORT=$RIG_SMTP_SECURE_PORT
MOX_RIG_SMTPS_PORT=$RIG_SMTPS_PORT
MOX_RIG_UNTRUSTED_PORT=$RIG_UNTRUSTED_PORT
MOX_RIG_MAILDIR_PATTERN=$RIG_DIR/mail/%u/Maildir
MOX_RIG_USERS="$RIG_USERS"
MOX_RIG_PASSWORD_SUFFIX=$RIG_PASSWORD_SUFFIX
ENV
mv "$env_file.new" "$env_file"

elapsed=$(( ($(date +%s%N) - started_at) / 1000000 ))
printf 'mail rig: running in %s (started in %d.%03d s)\n' "$RIG_DIR" $((elapsed / 1000)) $((elapsed % 1000))
