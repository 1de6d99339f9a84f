#!/usr/bin/env bash
# Generates a locale when it is missing (Debian's locales package). The tests
# need one with a decimal comma to show that reports and files keep the point.
# Usage: scripts/install-locale.sh NAME      (e.g. de_DE.UTF-8)
set -euo pipefail
name="$1"
normalised="$(echo "$name" | sed 's/\.UTF-8$/.utf8/')"
locale -a 2>/dev/null | grep -ix -e "$name" -e "$normalised" >/dev/null && exit 0
echo "Generating locale: $name"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
charset="${name#*.}"
[ "$charset" = "$name" ] && charset=ISO-8859-1
# locale-gen builds what /etc/locale.gen names; the line is added once.
grep -qx "$name $charset" /etc/locale.gen ||
  echo "$name $charset" | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
"${sudo_cmd[@]}" locale-gen
