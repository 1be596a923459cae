#!/usr/bin/env bash
# usage: with_keyring.sh COMMAND [ARG...]
# Runs the command on a private D-Bus session with an unlocked gnome-keyring, so the real
# Secret Service backs the secure store. The keyring daemon runs as this script's own child
# and is stopped by its pid: another run's daemon is never touched.
set -eu
if [ -z "${KESTROVA_IN_DBUS:-}" ]; then
  KESTROVA_IN_DBUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
environment=$(mktemp)
printf 'kestrova-test' | gnome-keyring-daemon --foreground --unlock --components=secrets \
  >"$environment" 2>/dev/null &
keyring_pid=$!
trap 'kill "$keyring_pid" 2>/dev/null || true; rm -f "$environment"' EXIT
# The daemon prints its control folder only when it is not the default one under
# XDG_RUNTIME_DIR, so readiness is the Secret Service's name being owned on the bus.
secrets_owned() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q true
}
for _ in $(seq 200); do
  secrets_owned && break
  kill -0 "$keyring_pid" 2>/dev/null || break
  sleep 0.05
done
control=$(sed -n 's/^GNOME_KEYRING_CONTROL=//p' "$environment")
[ -n "$control" ] && export GNOME_KEYRING_CONTROL="$control"
status=0
"$@" || status=$?
exit $status
