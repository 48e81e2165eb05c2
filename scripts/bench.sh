#!/usr/bin/env bash
# bash scripts/bench.sh ticks [SECONDS]      tick accuracy of TThreadTimer against SetTimer
# bash scripts/bench.sh footprint [SECONDS]  the minimal window program, Kelmo idle, Kelmo with seven
#                                            timers running and Zanquet running: start-up time, processor
#                                            time, peak memory, threads, ratios; executable sizes
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/setup.sh"
what=${1:-ticks}
kz_install
kz_configure_build
kz_start_display
trap kz_stop_display EXIT
kz_init_prefix
source "$here/bench/footprint.sh"

case "$what" in
  ticks) "${KZ_WINE_RUN[@]}" "$KZ_BUILD/bench/bench_ticks.exe" "${2:-30}" ;;
  footprint)
    # Timed with Wine already up, as on a desktop where some Windows program
    # already ran: the prefix's server, its services and its desktop, kept up
    # by a hidden window for the whole run (a server asked to stay after the
    # set-up's run would refuse while that one is still going down, and the
    # first program measured would start them all on a server that may be
    # leaving). A desktop that does not come says so and ends the bench here.
    kz_start_desktop
    footprint "${2:-60}" || exit 1
    ;;
  *) echo "unknown measurement: $what" >&2; exit 2 ;;
esac
