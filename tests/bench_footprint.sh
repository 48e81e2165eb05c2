#!/usr/bin/env bash
# bench_footprint.sh BUILD WINE-RUN...: the footprint bench finds and measures
# each program's own process when that program starts Wine cold: with the
# prefix's server just stopped, the program's run starts the server and the
# prefix's services, which carry its run's tag beside the program. Each
# program is found while those services are up, then measured for a second.
#
# It runs under the bench's own shell options, so that a scan or a wait that
# would end the bench without a word ends this test too, and says where.
set -euo pipefail
build=$1 runner=$2 prefix=$3 arch=$4
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/setup.sh"
source "$here/bench/footprint.sh"
KZ_BUILD=$build KZ_ARCH=$arch

step="making a prefix and a display of its own"
finish() {
  local rc=$?
  set +e
  [ "$rc" -eq 0 ] || echo "FAIL: $step (exit code $rc)"
  [ -n "${FP_RUNNER:-}" ] && { kill "$FP_RUNNER" 2>/dev/null; wait "$FP_RUNNER" 2>/dev/null; }
  [ -n "${own:-}" ] && WINEPREFIX=$own wineserver -k >/dev/null 2>&1
  [ -n "${KZ_XVFB_PID:-}" ] && kill "$KZ_XVFB_PID" 2>/dev/null
  rm -rf "${scratch:-}" "${FP_DIR:-}"
  exit "$rc"
}
trap finish EXIT

# A prefix of its own, whose server no other test uses: stopping the test
# command's own would end every Wine program of the run. The system's DLLs
# are shared as hard links (nothing rewrites them); the files the server
# writes are copies.
scratch=$(mktemp -d "$build/bench-footprint.XXXXXX")
own=$scratch/wineprefix
cp -al "$prefix" "$own"
for f in "$own"/*.reg "$own"/.update-timestamp; do
  [ -f "$f" ] || continue
  cp --remove-destination "$prefix/${f##*/}" "$f"
done
KZ_WINE_RUN=("$runner" "$own" "$arch")
# A display of its own too: the prefix's desktop comes up on the display of
# its first window, away from the other tests' windows.
kz_start_display

# True once a process of the run whose runner is $1 is the prefix's service
# manager: the run started Wine's services, as the first program of a cold
# prefix does.
run_started_services() { [ -n "$(program_candidates "$1" '\services.exe')" ]; }

footprint_programs
for i in "${!FP_NAMES[@]}"; do
  what=${FP_NAMES[$i]}
  step="$what: stopping the prefix's server"
  WINEPREFIX=$own wineserver -k >/dev/null 2>&1 || true
  WINEPREFIX=$own wineserver -w >/dev/null 2>&1 || true
  step="$what: starting it"
  start_copy "${FP_EXES[$i]}" "${FP_INIS[$i]}"
  step="$what: waiting for the services its run starts"
  deadline=$((SECONDS + FP_WINDOW_SECONDS))
  until run_started_services "$FP_RUNNER"; do
    [ "$SECONDS" -lt "$deadline" ] || { echo "its run started no services within $FP_WINDOW_SECONDS s"; exit 1; }
    sleep 0.05
  done
  step="$what: finding its process"
  find_program "${FP_TITLES[$i]}"
  step="$what: measuring it"
  read_usage 1
  step="$what: checking what was measured"
  names_copy "$FP_PID" "$FP_NAME" || { echo "process $FP_PID does not run $FP_NAME"; exit 1; }
  [ "$FP_PID" != "$FP_RUNNER" ] || { echo "the runner itself was taken for the program"; exit 1; }
  for v in "$M_START" "$M_CPU" "$M_MEM" "$M_THREADS"; do
    [[ "$v" =~ ^[0-9]+$ ]] || { echo "not a count: '$v' (start $M_START, CPU $M_CPU, memory $M_MEM, threads $M_THREADS)"; exit 1; }
  done
  [ "$M_MEM" -gt 0 ] && [ "$M_THREADS" -gt 0 ] || { echo "memory $M_MEM KiB, $M_THREADS threads"; exit 1; }
  [[ "$M_BY_THREAD" == "UI "* ]] || { echo "no time by thread: '$M_BY_THREAD'"; exit 1; }
  echo "$what: process $FP_PID, shown after $M_START ms, $M_CPU ms of CPU, $M_MEM KiB, $M_THREADS threads"
  stop_copy
  FP_RUNNER=""
done
step="done"
echo "each program was found and measured on a cold start"
