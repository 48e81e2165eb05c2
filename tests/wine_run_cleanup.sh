#!/usr/bin/env bash
# wine_run_cleanup.sh WINE-RUN...: a run of the Wine runner that is ended from
# outside leaves no process of its program behind, neither when its process
# tree is killed (as CTest ends a test at its time limit) nor when it is asked
# to stop; and a run that ends by itself keeps its program's exit code.
# The program is cmd.exe starting ping.exe: two processes that Wine starts as
# children of init, out of reach of a kill of the runner's tree.
# Every process of a run has address-space randomisation off.
set -u
run=("$@")
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The processes but the runner whose command line holds the word $1 (the
# ping count: cmd.exe's and ping.exe's), in one pass over all processes.
marked() {
  local f p
  for f in $(grep -lazwF -- "$1" /proc/[0-9]*/cmdline 2>/dev/null); do
    p=${f#/proc/}
    p=${p%/cmdline}
    [ "$p" = "${runner:-}" ] || echo "$p"
  done
}
# Waits up to $2 seconds until `marked $1` lists $3 or more processes, or
# none; true if it came to that.
wait_marked() {
  local end=$((SECONDS + $2)) n
  while :; do
    n=$(marked "$1" | wc -l)
    case $3 in
      none) [ "$n" -eq 0 ] && return 0 ;;
      *) [ "$n" -ge "$3" ] && return 0 ;;
    esac
    [ $SECONDS -lt $end ] || return 1
    sleep 0.1
  done
}
# Waits up to $2 seconds for process $1 to end; true if it did.
wait_gone() {
  local end=$((SECONDS + $2))
  while kill -0 "$1" 2>/dev/null; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.1
  done
}

for how in tree-kill stop; do
  mark=$((10000 + RANDOM))
  "${run[@]}" cmd /c "ping -n $mark 127.0.0.1 >nul" </dev/null >/dev/null 2>&1 &
  runner=$!
  # Both the shell and the ping, with time for a slow start of the prefix.
  if ! wait_marked "$mark" 60 2; then
    fail "$how: the program did not start"
    kill "$runner" 2>/dev/null
    continue
  fi
  # Both processes, the second one started by Wine out of the runner's tree,
  # run with address-space randomisation off (ADDR_NO_RANDOMIZE, 0x0040000),
  # or one start in some thousands dies at once (see the runner).
  for p in $(marked "$mark"); do
    if ! pers=$(cat "/proc/$p/personality" 2>/dev/null); then
      # A process that was only passing through (gone by now) has nothing to tell.
      kill -0 "$p" 2>/dev/null && fail "$how: cannot read the personality of $p"
      continue
    fi
    [ $((0x$pers & 0x0040000)) -ne 0 ] ||
      fail "$how: $(tr '\0' ' ' <"/proc/$p/cmdline" 2>/dev/null | sed 's/ *$//'): its address space is randomised (personality $pers)"
  done
  case $how in
    tree-kill)
      # What CTest does at a time limit: the runner and its children, at once.
      kill -KILL $(pgrep -P "$runner") "$runner" 2>/dev/null
      wait "$runner" 2>/dev/null
      # The watcher looks twice a second; a sweep takes a moment on a busy machine.
      wait_marked "$mark" 20 none || fail "$how: left behind: $(marked "$mark" | xargs -r ps -o pid=,args= -p)"
      ;;
    stop)
      kill -TERM "$runner"
      if wait_gone "$runner" 30; then
        wait "$runner"
        rc=$?
      else
        rc="none (it did not end within 30 s)"
        kill -KILL "$runner"
      fi
      [ "$rc" = 143 ] || fail "$how: exit code $rc, not that of a stop request (143)"
      # Ended before the runner returned, so a caller that waits for it may start the next one.
      [ -z "$(marked "$mark")" ] || fail "$how: still running when the runner returned: $(marked "$mark" | xargs -r ps -o pid=,args= -p)"
      ;;
  esac
  # Nothing survives a failure of this test either.
  for p in $(marked "$mark"); do kill -KILL "$p" 2>/dev/null; done
done

"${run[@]}" cmd /c "exit 7" </dev/null >/dev/null 2>&1
rc=$?
[ "$rc" = 7 ] || fail "a run that ends by itself returned $rc, not its program's exit code 7"

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "the runner leaves nothing behind"
