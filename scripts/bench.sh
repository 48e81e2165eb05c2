#!/usr/bin/env bash
# bash scripts/bench.sh ticks [SECONDS]   tick accuracy of TThreadTimer against SetTimer
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/setup.sh"
what=${1:-ticks}
kz_install
kz_configure_build
kz_start_display
trap kz_stop_display EXIT
kz_init_prefix
case "$what" in
  ticks) "${KZ_WINE_RUN[@]}" "$KZ_BUILD/bench/bench_ticks.exe" "${2:-30}" ;;
  *) echo "unknown measurement: $what" >&2; exit 2 ;;
esac
