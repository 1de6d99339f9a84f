#!/usr/bin/env bash
# wine links COM ports of its own in a prefix (com1 -> /dev/ttyS0, and further
# ttyS, ttyUSB and ttyACM lines) whenever its server starts; on these machines
# /dev/ttyS0 is the kernel console. Our tests map only the COM port they use.
# Usage (WINEPREFIX set, its server up):
#   wine-com-links.sh all    remove every COM link; any that wine's services make
#                            again lead to a plain file, which no port open accepts
#   wine-com-links.sh tty    the same for the links that lead to a ttyS line only
#                            (our own link to a pseudo-terminal stays)
#   wine-com-links.sh check  fail if a link in the prefix leads to a ttyS line
set -euo pipefail
[ -n "${WINEPREFIX:-}" ] || { echo "wine-com-links: WINEPREFIX is not set" >&2; exit 2; }
devices=$WINEPREFIX/dosdevices
not_a_port=$WINEPREFIX/not-a-port
[ -f "$not_a_port" ] || : >"$not_a_port"

leads_to_tty() {
  local target
  target=$(readlink -f "$1" 2>/dev/null || readlink "$1")
  case "$target" in /dev/ttyS*) return 0 ;; esac
  return 1
}

case "${1:-}" in
  all)
    for link in "$devices"/com*; do
      [ -L "$link" ] && rm -f "$link"
    done
    # wine's services make their links when the first program starts on a new server.
    wine cmd /c exit </dev/null >/dev/null 2>&1 || true
    for link in "$devices"/com*; do
      [ -L "$link" ] && ln -sfn "$not_a_port" "$link"
    done
    ;;
  tty)
    for link in "$devices"/com*; do
      [ -L "$link" ] && leads_to_tty "$link" && ln -sfn "$not_a_port" "$link"
    done
    ;;
  check)
    for link in "$devices"/*; do
      if [ -L "$link" ] && leads_to_tty "$link"; then
        echo "wine-com-links: $link still leads to $(readlink "$link")" >&2
        exit 1
      fi
    done
    ;;
  *)
    echo "usage: wine-com-links.sh all|tty|check" >&2
    exit 2
    ;;
esac
exit 0
