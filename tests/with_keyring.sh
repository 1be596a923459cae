#!/usr/bin/env bash
# usage: with_keyring.sh COMMAND [ARG...]
# Runs the command on a private D-Bus session with an unlocked gnome-keyring, so the real
# Secret Service backs the secure store.
set -eu
if [ -z "${KESTROVA_IN_DBUS:-}" ]; then
  KESTROVA_IN_DBUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
eval "$(printf 'kestrova-test' | gnome-keyring-daemon --unlock --components=secrets)"
export GNOME_KEYRING_CONTROL
"$@"
status=$?
pkill -u "$(id -u)" -f 'gnome-keyring-daemon --unlock' 2>/dev/null || true
exit $status
