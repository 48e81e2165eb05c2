# Sourced by the footprint bench (scripts/bench.sh) and by its test: runs a
# program from a copy under a name of its own, finds the program's own
# process and measures it. Needs KZ_WINE_RUN (the runner, its prefix and
# architecture), KZ_BUILD, KZ_ARCH and here, as scripts/setup.sh sets them.
#
# The bench runs under set -euo pipefail. Each scan and wait below returns or
# ends a loop with a status of its own choosing, so that no shell option ends
# the bench halfway without a word: where one cannot measure a program, it
# says which and why, stops what it started and returns 1.

# How long a program may take to show its window: as long as the test set-up
# gives a Wine process to start on a busy machine.
FP_WINDOW_SECONDS=${FP_WINDOW_SECONDS:-180}

# Starts the copy of program $1 with the settings file of text $2 (named after
# the copy) in a scratch folder, in the background; sets FP_DIR, FP_NAME,
# FP_RUNNER (the runner's id, which begins the tag of what it starts) and
# FP_T0 (when it was started, in ns).
start_copy() {
  local exe=$1 ini=$2
  FP_DIR=$(mktemp -d)
  FP_NAME="kzbench-$(basename "$FP_DIR" | tr -cd 'A-Za-z0-9')-$(basename "$exe")"
  cp "$exe" "$FP_DIR/$FP_NAME"
  printf '%s' "$ini" > "$FP_DIR/${FP_NAME%.exe}.ini"
  FP_T0=$(date +%s%N)
  (cd "$FP_DIR" && exec "${KZ_WINE_RUN[@]}" "$FP_NAME") >/dev/null 2>&1 &
  FP_RUNNER=$!
}

# Ends the runner, which ends the program and what it started.
stop_copy() {
  kill "$FP_RUNNER" 2>/dev/null || true
  # A runner stopped so exits with 143: under set -e that status alone would end the bench.
  wait "$FP_RUNNER" 2>/dev/null || true
  rm -rf "$FP_DIR"
}

# The processes of the run whose runner is $1 whose command line holds $2
# (for the bench, the copy's name): the runner tags what it starts with
# KZ_RUN_TAG, which begins with the runner's own id; the runner itself
# carries no tag. On a cold start the program's run also starts the
# prefix's services, which carry its tag and come after it.
program_candidates() {
  local f
  for f in $(grep -lzE "^KZ_RUN_TAG=$1[.]" /proc/[0-9]*/environ 2>/dev/null); do
    f=${f%/environ}
    tr '\0' ' ' 2>/dev/null <"$f/cmdline" | grep -qF "$2" && echo "${f#/proc/}"
  done
  # True whatever the last process read was: the loop's own status is that of
  # its last round, and a false one ends the caller's `cands=$(...)` under set -e.
  return 0
}

# Whether process $1 still names the copy $2: false once it has ended (a
# process that is gone but not yet reaped keeps its entry in /proc, with an
# empty command line) or has become another program (a process that the
# program forked reads as the program until it runs what it was made for).
names_copy() {
  tr '\0' ' ' 2>/dev/null <"/proc/$1/cmdline" | grep -qF "$2"
}

# Waits until the program's own process shows a window whose name contains
# $1: the Wine process of this run that names the copy. Sets FP_PID and
# FP_T1 (ns); on failure says why and returns 1.
find_program() {
  local title=$1 until=$((SECONDS + FP_WINDOW_SECONDS)) cand cands="" alive id rc seen=""
  FP_PID=""
  while [ "$SECONDS" -lt "$until" ]; do
    # Once found, the candidates alone are watched while they remain the
    # program: reading every process's environment each round would add its
    # cost, on a busy machine, to the start time measured.
    alive=""
    for cand in $cands; do
      if names_copy "$cand" "$FP_NAME"; then alive+="$cand "; fi
    done
    cands=$alive
    [ -n "$cands" ] || cands=$(program_candidates "$FP_RUNNER" "$FP_NAME")
    [ -n "$cands" ] && seen=$cands
    for cand in $cands; do
      # No such window yet: xdotool fails, and under pipefail so would this line.
      id=$(xdotool search --all --pid "$cand" --onlyvisible --name "$title" 2>/dev/null | head -1) || true
      if [ -n "$id" ]; then
        FP_PID=$cand
        FP_T1=$(date +%s%N)
        return 0
      fi
    done
    # The runner ends with the process it started; a copy that program
    # started before it went would still be one of the run.
    if ! kill -0 "$FP_RUNNER" 2>/dev/null && [ -z "$(program_candidates "$FP_RUNNER" "$FP_NAME")" ]; then
      rc=0
      wait "$FP_RUNNER" 2>/dev/null || rc=$?
      echo "no window: $title of $FP_NAME: the program ended before its window showed (exit code $rc)" >&2
      return 1
    fi
    sleep 0.05
  done
  if [ -n "$seen" ]; then
    echo "no window: $title of $FP_NAME: its process ($seen) showed none within $FP_WINDOW_SECONDS s" >&2
  else
    echo "no window: $title of $FP_NAME: no process of its run named it within $FP_WINDOW_SECONDS s" >&2
  fi
  return 1
}

# Processor ticks of each thread of a process: "tid ticks" lines, by tid. A
# thread that ends between the listing and its reading is passed over (its
# failed read would otherwise be the status of the whole list).
task_ticks() {
  local t
  for t in /proc/"$1"/task/*; do
    awk -v tid="${t##*/}" '{print tid, $14 + $15}' "$t/stat" 2>/dev/null || true
  done | sort -n
}

# The processor ticks of process $1, or nothing once it is gone.
process_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || true; }

# Reads the found program's processor time over $1 seconds after 2 s of
# settling, its peak memory and its thread count: sets M_START, M_CPU,
# M_BY_THREAD, M_MEM and M_THREADS. On failure says why and returns 1.
read_usage() {
  local seconds=$1 pid=$FP_PID hz ticks0 ticks1 before after
  # Still the copy started here, under its own name: it may have ended since
  # its window was found, and its id been given to another process.
  names_copy "$pid" "$FP_NAME" || { echo "process $pid is not $FP_NAME" >&2; return 1; }
  hz=$(getconf CLK_TCK)
  sleep 2  # settle: count the steady state only
  ticks0=$(process_ticks "$pid")
  before=$(task_ticks "$pid")
  sleep "$seconds"
  ticks1=$(process_ticks "$pid")
  after=$(task_ticks "$pid")
  M_MEM=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
  M_THREADS=$(awk '/^Threads/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
  if [ -z "$ticks0" ] || [ -z "$ticks1" ] || [ -z "$M_MEM" ] || [ -z "$M_THREADS" ] || ! names_copy "$pid" "$FP_NAME"; then
    echo "$FP_NAME (process $pid) ended while it was measured" >&2
    return 1
  fi
  # Per thread, in the order the threads were made: the first is the
  # user-interface thread; a thread made during the measurement counts from 0.
  M_BY_THREAD=$(awk -v hz="$hz" -v ui="$pid" 'NR == FNR { t[$1] = $2; next }
    { ms = ($2 - ($1 in t ? t[$1] : 0)) * 1000 / hz
      if ($1 == ui) u = ms; else { o = o sep ms; sep = " "; n++ } }
    END { if (n) printf "UI %d ms; %d others: %s ms\n", u, n, o; else printf "UI %d ms; no other thread\n", u }' \
    <(echo "$before") <(echo "$after"))
  M_START=$(( (FP_T1 - FP_T0) / 1000000 ))
  M_CPU=$(( (ticks1 - ticks0) * 1000 / hz ))
}

# One program: its copy $1 with the settings file of text $4, measured over
# $2 seconds once a window named $3 shows; the measures as read_usage sets
# them. The process measured is the program's own: the runner started here
# waits for it in the background, so the id of what was started here is the
# runner's shell; the program is the Wine process of this run (see
# program_candidates) whose window is shown.
measure() {
  local rc=0
  start_copy "$1" "$4"
  find_program "$3" && read_usage "$2" || rc=1
  stop_copy
  return "$rc"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b == 0) print "n/a"; else printf "%.2f\n", a / b }'; }

# The programs measured, in the order of the table: FP_NAMES, FP_EXES,
# FP_TITLES (what their window's name contains) and FP_INIS (their settings
# files' text). The first is the one the others are compared with.
footprint_programs() {
  local now k running=""
  now=$(kz_now_text)
  for k in 1 2 3 4 5 6 7; do running+="tmpTime0$k=86000"$'\n'; done
  FP_NAMES=("minimal window program" "Kelmo, 7 timers, idle" "Kelmo, 7 timers running" "Zanquet running")
  FP_EXES=("$KZ_BUILD/bench/minimal_window.exe" "$KZ_BUILD/kelmo/Kelmo.exe" "$KZ_BUILD/kelmo/Kelmo.exe"
           "$KZ_BUILD/zanquet/Zanquet.exe")
  FP_TITLES=("Minimal window" "Ombrel" "Ombrel" "Ombrel")
  FP_INIS=("" $'[Form]\nTimerNum=7\n' "[Form]"$'\n'"TimerNum=7"$'\n'"${running}StopDTime=$now"$'\n'
           "[Form]"$'\n'"Isrun=1"$'\n'"Ispose=0"$'\n'"StartTime01=$now"$'\n')
}

# Each program over $1 seconds, then the table. Needs Wine up: the caller
# starts the prefix's desktop first (kz_start_desktop).
footprint() {
  local seconds=$1 i bythread=() starts=() cpus=() mems=() threads=()
  footprint_programs
  # Warms the caches.
  measure "${FP_EXES[0]}" 1 "${FP_TITLES[0]}" "${FP_INIS[0]}" || return 1
  for i in "${!FP_NAMES[@]}"; do
    measure "${FP_EXES[$i]}" "$seconds" "${FP_TITLES[$i]}" "${FP_INIS[$i]}" || return 1
    bythread+=("$M_BY_THREAD"); starts+=("$M_START"); cpus+=("$M_CPU"); mems+=("$M_MEM"); threads+=("$M_THREADS")
  done
  echo "footprint over $seconds s after 2 s of settling ($KZ_ARCH build, $("${KZ_WINE_RUN[@]}" --version 2>/dev/null))"
  printf '%-26s %9s %7s %9s %7s %8s %6s %8s %6s\n' program "start ms" ratio "CPU ms" ratio "peak KiB" ratio threads ratio
  for i in "${!FP_NAMES[@]}"; do
    printf '%-26s %9s %7s %9s %7s %8s %6s %8s %6s\n' "${FP_NAMES[$i]}" \
      "${starts[$i]}" "$(ratio "${starts[$i]}" "${starts[0]}")" \
      "${cpus[$i]}" "$(ratio "${cpus[$i]}" "${cpus[0]}")" \
      "${mems[$i]}" "$(ratio "${mems[$i]}" "${mems[0]}")" \
      "${threads[$i]}" "$(ratio "${threads[$i]}" "${threads[0]}")"
  done
  echo "processor time by thread (the multimedia timer's thread and the timers' workers are the others):"
  for i in "${!FP_NAMES[@]}"; do printf '  %-26s %s\n' "${FP_NAMES[$i]}" "${bythread[$i]}"; done
  echo "executable sizes (bytes):"
  local arch f
  for arch in i686 x86_64; do
    for f in kelmo/Kelmo.exe zanquet/Zanquet.exe bench/minimal_window.exe; do
      if [ -f "$here/build/$arch/$f" ]; then
        printf '  %-7s %-26s %9s\n' "$arch" "$(basename "$f")" "$(stat -c %s "$here/build/$arch/$f")"
      fi
    done
  done
}
