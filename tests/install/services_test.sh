#!/usr/bin/env bash
# services_test.sh BUILD_DIR: installs the build into a scratch prefix other than the one it was
# configured with, and checks that every D-Bus service file starts a program of that prefix: a
# file naming another prefix's program makes the desktop's activation (and xdg-open of a link)
# start nothing, or an older copy.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
services=("$prefix"/share/dbus-1/services/*.service)
[ -e "${services[0]}" ] || { echo "no D-Bus service file was installed"; exit 1; }
status=0
for service in "${services[@]}"; do
  program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$service")
  case "$program" in
    "$prefix"/bin/*) [ -x "$program" ] || { echo "$(basename "$service"): $program is not installed"; status=1; } ;;
    *) echo "$(basename "$service"): starts $program, not a program of $prefix"; status=1 ;;
  esac
done
exit "$status"
