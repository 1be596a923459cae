#!/usr/bin/env bash
# usage: run_isolated.sh HOME_DIR COMMAND [ARG...]
set -eu
home=$1; shift
rm -rf "$home"
mkdir -p "$home/config" "$home/data" "$home/cache" "$home/tmp"
export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
  XDG_CACHE_HOME="$home/cache" TMPDIR="$home/tmp" XDG_RUNTIME_DIR="$home/tmp"
exec "$@"
