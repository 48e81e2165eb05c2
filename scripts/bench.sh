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
# One program: copy it under a name of its own into a scratch folder with the
# settings file $4 (its text; the file is named after the copy), time until
# its window is shown, then read its processor time over $2 seconds, its peak
# memory and its thread count. The process measured is the program's own: the
# runner started here waits for it in the background, so the id of what was
# started here is the runner's shell; the program is the Wine process of this
# run (see program_candidates) whose window is shown.
measure() {
  local exe=$1 seconds=$2 title=$3 ini=$4 dir name t0 t1 runner pid="" cand cands="" alive ticks0 ticks1 hz id=""
  dir=$(mktemp -d)
  name="kzbench-$(basename "$dir" | tr -cd 'A-Za-z0-9')-$(basename "$exe")"
  cp "$exe" "$dir/$name"
  printf '%s' "$ini" > "$dir/${name%.exe}.ini"
  t0=$(date +%s%N)
  (cd "$dir" && exec "${KZ_WINE_RUN[@]}" "$name") >/dev/null 2>&1 &
  runner=$!
  # Ends the runner, which ends the program and what it started.
  stop_runner() {
    kill "$runner" 2>/dev/null || true
    wait "$runner" 2>/dev/null || true
    rm -rf "$dir"
  }
  for _ in $(seq 600); do
    # Once found, the candidates alone are watched until they are gone:
    # reading every process's environment each round would add its cost, on
    # a busy machine, to the start time measured.
    alive=""
    for cand in $cands; do [ -e "/proc/$cand" ] && alive+="$cand "; done
    cands=$alive
    [ -n "$cands" ] || cands=$(program_candidates "$runner" "$name")
    for cand in $cands; do
      id=$(xdotool search --all --pid "$cand" --onlyvisible --name "$title" 2>/dev/null | head -1) || true
      [ -n "$id" ] && { pid=$cand; break 2; }
    done
    sleep 0.05
  done
  [ -n "$id" ] || { echo "no window: $title of $name" >&2; stop_runner; return 1; }
  t1=$(date +%s%N)
  # Still the copy started here, under its own name: it may have ended since
  # its window was found, and its id been given to another process.
  grep -qF "$name" "/proc/$pid/cmdline" 2>/dev/null || { echo "process $pid is not $name" >&2; stop_runner; return 1; }
  hz=$(getconf CLK_TCK)
  sleep 2  # settle: count the steady state only
  ticks0=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  local before after
  before=$(task_ticks "$pid")
  sleep "$seconds"
  ticks1=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  after=$(task_ticks "$pid")
  # Per thread, in the order the threads were made: the first is the
  # user-interface thread; a thread made during the measurement counts from 0.
  M_BY_THREAD=$(awk -v hz="$hz" -v ui="$pid" 'NR == FNR { t[$1] = $2; next }
    { ms = ($2 - ($1 in t ? t[$1] : 0)) * 1000 / hz
      if ($1 == ui) u = ms; else { o = o sep ms; sep = " "; n++ } }
    END { if (n) printf "UI %d ms; %d others: %s ms\n", u, n, o; else printf "UI %d ms; no other thread\n", u }' \
    <(echo "$before") <(echo "$after"))
  M_START=$(( (t1 - t0) / 1000000 ))
  M_CPU=$(( (ticks1 - ticks0) * 1000 / hz ))
  M_MEM=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
  M_THREADS=$(awk '/^Threads/ {print $2}' "/proc/$pid/status")
  stop_runner
}

# The processes of the run whose runner is $1 that name the copy $2 on their
# command line: the runner tags what it starts with KZ_RUN_TAG, which begins
# with the runner's own id; the runner itself carries no tag.
program_candidates() {
  local f
  for f in $(grep -lzE "^KZ_RUN_TAG=$1[.]" /proc/[0-9]*/environ 2>/dev/null); do
    f=${f%/environ}
    tr '\0' ' ' 2>/dev/null <"$f/cmdline" | grep -qF "$2" && echo "${f#/proc/}"
  done
}

# Processor ticks of each thread of a process: "tid ticks" lines, by tid.
task_ticks() {
  local t
  for t in /proc/"$1"/task/*; do
    awk -v tid="${t##*/}" '{print tid, $14 + $15}' "$t/stat" 2>/dev/null
  done | sort -n
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b == 0) print "n/a"; else printf "%.2f\n", a / b }'; }

footprint() {
  local seconds=$1 now k running="" names=() bythread=() starts=() cpus=() mems=() threads=()
  now=$(kz_now_text)
  for k in 1 2 3 4 5 6 7; do running+="tmpTime0$k=86000"$'\n'; done
  # All are timed with Wine already up: a running wineserver and its
  # services, as on a desktop where some Windows program already ran.
  WINEPREFIX="$KZ_BUILD/wineprefix" wineserver -p 600 2>/dev/null || true
  measure "$KZ_BUILD/bench/minimal_window.exe" 1 "Minimal window" ""  # warms the caches
  run() {
    measure "$@" || exit 1
    names+=("$NAME"); bythread+=("$M_BY_THREAD"); starts+=("$M_START"); cpus+=("$M_CPU"); mems+=("$M_MEM"); threads+=("$M_THREADS")
  }
  NAME="minimal window program" run "$KZ_BUILD/bench/minimal_window.exe" "$seconds" "Minimal window" ""
  NAME="Kelmo, 7 timers, idle" run "$KZ_BUILD/kelmo/Kelmo.exe" "$seconds" "Ombrel" $'[Form]\nTimerNum=7\n'
  NAME="Kelmo, 7 timers running" run "$KZ_BUILD/kelmo/Kelmo.exe" "$seconds" "Ombrel" \
    "[Form]"$'\n'"TimerNum=7"$'\n'"${running}StopDTime=$now"$'\n'
  NAME="Zanquet running" run "$KZ_BUILD/zanquet/Zanquet.exe" "$seconds" "Ombrel" \
    "[Form]"$'\n'"Isrun=1"$'\n'"Ispose=0"$'\n'"StartTime01=$now"$'\n'
  echo "footprint over $seconds s after 2 s of settling ($KZ_ARCH build, $("${KZ_WINE_RUN[@]}" --version 2>/dev/null))"
  printf '%-26s %9s %7s %9s %7s %8s %6s %8s %6s\n' program "start ms" ratio "CPU ms" ratio "peak KiB" ratio threads ratio
  local i
  for i in "${!names[@]}"; do
    printf '%-26s %9s %7s %9s %7s %8s %6s %8s %6s\n' "${names[$i]}" \
      "${starts[$i]}" "$(ratio "${starts[$i]}" "${starts[0]}")" \
      "${cpus[$i]}" "$(ratio "${cpus[$i]}" "${cpus[0]}")" \
      "${mems[$i]}" "$(ratio "${mems[$i]}" "${mems[0]}")" \
      "${threads[$i]}" "$(ratio "${threads[$i]}" "${threads[0]}")"
  done
  echo "processor time by thread (the multimedia timer's thread and the timers' workers are the others):"
  for i in "${!names[@]}"; do printf '  %-26s %s\n' "${names[$i]}" "${bythread[$i]}"; done
  echo "executable sizes (bytes):"
  local arch f
  for arch in i686 x86_64; do
    for f in kelmo/Kelmo.exe zanquet/Zanquet.exe bench/minimal_window.exe; do
      [ -f "$here/build/$arch/$f" ] && printf '  %-7s %-26s %9s\n' "$arch" "$(basename "$f")" "$(stat -c %s "$here/build/$arch/$f")"
    done
  done
}

case "$what" in
  ticks) "${KZ_WINE_RUN[@]}" "$KZ_BUILD/bench/bench_ticks.exe" "${2:-30}" ;;
  footprint) footprint "${2:-60}" ;;
  *) echo "unknown measurement: $what" >&2; exit 2 ;;
esac
