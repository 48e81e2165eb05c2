#!/usr/bin/env bash
# bash scripts/bench.sh ticks [SECONDS]      tick accuracy of TThreadTimer against SetTimer
# bash scripts/bench.sh footprint [SECONDS]  Kelmo against a minimal window program: start-up time,
#                                            processor time with seven timers running, peak memory
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/setup.sh"
what=${1:-ticks}
kz_install
kz_configure_build
kz_start_display
trap kz_stop_display EXIT
kz_init_prefix
# One program: start it in a scratch folder, time until its window is shown,
# then read its processor time over $2 seconds and its peak memory.
measure() {
  local exe=$1 seconds=$2 title=$3 dir t0 t1 pid ticks0 ticks1 hz
  dir=$(mktemp -d)
  cp "$exe" "$dir/"
  {
    echo "[Form]"
    echo "TimerNum=7"
    for k in 1 2 3 4 5 6 7; do echo "tmpTime0$k=86000"; done
    echo "StopDTime=$(kz_now_text)"
  } > "$dir/Kelmo.ini"
  t0=$(date +%s%N)
  (cd "$dir" && exec "${KZ_WINE_RUN[@]}" "$(basename "$exe")") >/dev/null 2>&1 &
  kz_wait_window "$title" 600 >/dev/null || { echo "no window: $title" >&2; return 1; }
  t1=$(date +%s%N)
  pid=$(pgrep -f "$(basename "$exe")" | head -1)
  hz=$(getconf CLK_TCK)
  sleep 2  # settle: count the steady state only
  ticks0=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  sleep "$seconds"
  ticks1=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  M_START=$(( (t1 - t0) / 1000000 ))
  M_CPU=$(( (ticks1 - ticks0) * 1000 / hz ))
  M_MEM=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
  kill "$pid" 2>/dev/null || true
  sleep 1
  rm -rf "$dir"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b == 0) print "n/a"; else printf "%.2f\n", a / b }'; }

footprint() {
  local seconds=$1
  # Both are timed with Wine already up: a running wineserver and its
  # services, as on a desktop where some Windows program already ran.
  WINEPREFIX="$KZ_BUILD/wineprefix" wineserver -p 600 2>/dev/null || true
  measure "$KZ_BUILD/bench/minimal_window.exe" 1 "Minimal window"
  measure "$KZ_BUILD/kelmo/Kelmo.exe" "$seconds" "Ombrel"
  local ks=$M_START kc=$M_CPU km=$M_MEM
  measure "$KZ_BUILD/bench/minimal_window.exe" "$seconds" "Minimal window"
  local ms=$M_START mc=$M_CPU mm=$M_MEM
  echo "seconds measured: $seconds"
  echo "Kelmo start to window shown (ms): $ks"
  echo "minimal start to window shown (ms): $ms"
  echo "start ratio: $(ratio "$ks" "$ms")"
  echo "Kelmo processor time with seven timers running (ms): $kc"
  echo "minimal processor time (ms): $mc"
  echo "processor time ratio: $(ratio "$kc" "$mc")"
  echo "Kelmo peak memory (KiB): $km"
  echo "minimal peak memory (KiB): $mm"
  echo "peak memory ratio: $(ratio "$km" "$mm")"
}

case "$what" in
  ticks) "${KZ_WINE_RUN[@]}" "$KZ_BUILD/bench/bench_ticks.exe" "${2:-30}" ;;
  footprint) footprint "${2:-60}" ;;
  *) echo "unknown measurement: $what" >&2; exit 2 ;;
esac
