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
for _ in $(seq 100); do
  grep -q '^GNOME_KEYRING_CONTROL=' "$environment" && break
  kill -0 "$keyring_pid" 2>/dev/null || break
  sleep 0.1
done
control=$(sed -n 's/^GNOME_KEYRING_CONTROL=//p' "$environment")
[ -n "$control" ] && export GNOME_KEYRING_CONTROL="$control"
status=0
"$@" || status=$?
exit $status
