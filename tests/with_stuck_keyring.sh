#!/usr/bin/env bash
# usage: with_stuck_keyring.sh COMMAND [ARG...]
# Runs the command on a private D-Bus session where no keychain service runs: the Secret
# Service is only activatable, by a program that never takes its name (as when a keyring
# daemon cannot start), so the bus would answer a call to it only after its own time-out.
# The stand-in program is stopped by its pid at the end.
set -eu
# Not under the test's own TMPDIR: a bus socket's path may not exceed 99 bytes, which a checkout
# in a deep folder passes.
folder=$(mktemp -d /tmp/kestrova-bus.XXXXXX)
trap 'if [ -s "$folder/pid" ]; then kill "$(cat "$folder/pid")" 2>/dev/null || true; fi; rm -rf "$folder"' EXIT
mkdir "$folder/services"
cat >"$folder/stuck.sh" <<STUCK
#!/bin/sh
echo \$\$ >"$folder/pid"
exec sleep 60
STUCK
chmod +x "$folder/stuck.sh"
cat >"$folder/services/org.freedesktop.secrets.service" <<SERVICE
[D-BUS Service]
Name=org.freedesktop.secrets
Exec=$folder/stuck.sh
SERVICE
cat >"$folder/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=$folder</listen>
  <servicedir>$folder/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
status=0
dbus-run-session --config-file="$folder/bus.conf" -- "$@" || status=$?
exit $status
