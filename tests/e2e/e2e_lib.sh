# Sourced by the end-to-end scripts. Before sourcing, set:
#   app        the program's name (Kelmo, Zanquet): its ini is "$dir/$app.ini"
#   app_exe    the program to copy into each scenario's folder
#   probe_exe  winprobe
#   scratch    the folder that holds one folder per scenario
#   wine_run   the Wine runner, as an array
#
# Every scenario copies the program into a folder of its own with a prepared
# ini beside it, acts with real mouse and keys (xdotool), closes it and reads
# the ini it wrote. Sound goes to ALSA's file plugin (HOME holds an .asoundrc
# whose default device writes a WAV), so what was played can be measured.
#
# Without a window manager the screen's coordinates are Wine's, so the window
# stands at Left/Top of the ini. Showing and destroying a window costs Wine
# about two seconds here; the waits poll for the condition they need.
: "${DISPLAY:?the end-to-end test needs an X display}"
command -v xdotool >/dev/null || { echo "xdotool is missing" >&2; exit 2; }

failures=0
current=
app_pid=
probe_bg=()

# SHOW_MS: how long a program's window, a dialog, an error box or a pop-up
# menu may take to show or to go, and a program to end. Sized for a machine
# with three busy processes per core (24 on 8 cores, load about 30) and for
# more: at a load of 90 Kelmo's window took 35 s to show, and at a load near
# 100 none showed within 60 s. A wait that sees its condition earlier goes
# on at once.
SHOW_MS=${KZ_E2E_SHOW_MS:-180000}

fail() {
  echo "FAIL [$current]: $*"
  failures=$((failures + 1))
}
pass() { echo "  ok: $*"; }
# check DESCRIPTION COMMAND...: passes when the command succeeds.
check() {
  local what=$1
  shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}

now_ms() { date +%s%3N; }
mtime_ms() { local m; m=$(stat -c %.3Y "$1" 2>/dev/null) || { echo 0; return; }; echo "${m/./}"; }

probe() { "${wine_run[@]}" "$probe_exe" "$@" 2>/dev/null | tr -d '\r'; return "${PIPESTATUS[0]}"; }
# kv KEY TEXT: the value of KEY=value in the probe's output.
kv() { sed -n "s/^$1=//p" <<<"$2" | head -n1; }
ini_file() { echo "$dir/$app.ini"; }
ini_get() { grep -a "^$1=" "$(ini_file)" 2>/dev/null | head -n1 | cut -d= -f2- | tr -d '\r'; }
winpath() { printf 'Z:%s' "${1//\//\\}"; }

# scenario NAME: a fresh folder with the program and a sound capture device.
scenario() {
  current=$1
  echo "== $current"
  dir=$scratch/$current
  rm -rf "$dir"
  mkdir -p "$dir/home"
  cp "$app_exe" "$dir/$app.exe"
  printf 'pcm.!default { type file; slave.pcm "null"; file "%s"; format "wav" }\n' "$dir/home/captured.wav" \
    >"$dir/home/.asoundrc"
  # Nothing hovers over the window unless a scenario puts it there.
  xdotool mousemove 700 700
}

# start_app [CLASS]: starts the program and waits until its window shows
# (SHOW_MS).
start_app() {
  local t0
  t0=$(now_ms)
  HOME=$dir/home "${wine_run[@]}" "$dir/$app.exe" >"$dir/app.out" 2>&1 &
  app_pid=$!
  [ -n "${1:-}" ] || return 0
  if ! probe wait "$1" "$SHOW_MS" >/dev/null; then
    fail "no visible $1 window within $SHOW_MS ms"
    stop_app
    return 1
  fi
  echo "  (the window showed $(($(now_ms) - t0)) ms after the start)"
}

stop_app() {
  [ -n "$app_pid" ] || return 0
  kill "$app_pid" 2>/dev/null
  wait "$app_pid" 2>/dev/null
  app_pid=
}

# wait_for MS COMMAND...: runs COMMAND every 0.1 s until it succeeds, for
# up to MS; fails when it never did.
wait_for() {
  local until=$(($(now_ms) + $1))
  shift
  until "$@"; do
    [ "$(now_ms)" -lt "$until" ] || return 1
    sleep 0.1
  done
}
ended() { ! kill -0 "$1" 2>/dev/null; }

# wait_exit: waits for the program to end (SHOW_MS); its exit code must be 0.
wait_exit() {
  local rc
  wait_for "$SHOW_MS" ended "$app_pid"
  if kill -0 "$app_pid" 2>/dev/null; then
    fail "the program did not end"
    stop_app
    return 1
  fi
  wait "$app_pid"
  rc=$?
  app_pid=
  [ "$rc" = 0 ] || { fail "exit code $rc"; return 1; }
}

# close_app CLASS: WM_CLOSE, as the system sends it; sets close_post_ms and
# close_end_ms, when the program's end was seen.
close_app() {
  local out
  out=$(probe close "$1" 0)
  close_post_ms=$(kv post_unix_ms "$out")
  [ -n "$close_post_ms" ] || { fail "no $1 window to close"; return 1; }
  wait_exit
  local rc=$?
  close_end_ms=$(now_ms)
  return $rc
}

# After close_app: the save came between the close message (less 20 ms: the
# file's time comes from a clock that can be a kernel tick behind) and the
# program's end, with no closing sound in between (the caller checks the sound).
check_saved_at_once() {
  local saved
  saved=$(mtime_ms "$(ini_file)")
  check "WM_CLOSE saved at once: $((saved - close_post_ms)) ms after the message, the end seen after $((close_end_ms - close_post_ms)) ms" \
    between "$saved" $((close_post_ms - 20)) "$close_end_ms"
}

# check_saved_in_endsession PROBE_OUTPUT: the save was made while the window
# handled WM_ENDSESSION: after the probe sent it, before the send returned.
check_saved_in_endsession() {
  local saved from to
  saved=$(mtime_ms "$(ini_file)")
  from=$(kv post_unix_ms "$1")
  to=$(kv sent_unix_ms "$1")
  check "the end of the session saved while it was handled ($((saved - from)) ms after the query, $((to - from)) ms the message took)" \
    between "$saved" $((from - 20)) "$to"
}

# A left-button drag from screen ($1, $2) by (60, 40), in two steps, slow
# enough for the system's move loop to see each.
drag_by_60_40() {
  xdotool mousemove "$1" "$2" mousedown 1
  sleep 0.3
  xdotool mousemove $(($1 + 30)) $(($2 + 20))
  sleep 0.2
  xdotool mousemove $(($1 + 60)) $(($2 + 40))
  sleep 0.3
  xdotool mouseup 1
  sleep 0.3
}
click() { xdotool mousemove "$1" "$2" click "${3:-1}"; }
# wait_client CLASS L,T,W,H: the window's client rectangle comes to be that
# within SHOW_MS (the system's move loop follows the mouse as it gets the time).
client_is() { [ "$(kv client "$(probe info "$1")")" = "$2" ]; }
wait_client() { wait_for "$SHOW_MS" client_is "$@"; }
has_window() { xdotool search --name "$1" >/dev/null; }
# wait_gone CLASS: no window of CLASS is left, within SHOW_MS.
no_window() { ! probe exists "$1"; }
wait_gone() { wait_for "$SHOW_MS" no_window "$1"; }

# The length of the captured sound once its file has stopped growing: it
# has kept its size for LATE (a loaded machine's mixer can leave a
# moment between its writes), or 20 s passed.
captured_seconds() {
  local f=$dir/home/captured.wav last=-1 size since until=$(($(now_ms) + 20000))
  since=$(now_ms)
  while [ "$(now_ms)" -lt "$until" ]; do
    size=$(stat -c %s "$f" 2>/dev/null || echo -1)
    if [ "$size" != "$last" ]; then
      last=$size
      since=$(now_ms)
    elif [ "$size" -gt 44 ] && [ $(($(now_ms) - since)) -ge "$LATE" ]; then
      break
    fi
    sleep 0.1
  done
  kv seconds "$(probe wavlen "$f")"
}

# After the close button was pressed at $1 (ms) and the program has ended:
# the closing sound was played whole, and the save came after its end. Sets
# t_save (ms) for the caller's own checks.
check_closed_after_sound() {
  local t_click=$1 cap secs
  t_save=$(mtime_ms "$(ini_file)")
  cap=$(mtime_ms "$dir/home/captured.wav")
  secs=$(captured_seconds)
  check "the closing sound was played: $secs s" played_whole "$secs" 0.955
  check "the close came after the sound's end (sound done $((cap - t_click)) ms, saved $((t_save - t_click)) ms after the click)" \
    test "$cap" -gt 0 -a "$t_save" -gt "$cap"
}

# wait_capture MS: some sound was captured within MS.
wait_capture() { wait_for "$1" test -s "$dir/home/captured.wav"; }

# ---- reads over time --------------------------------------------------------------------
# Every time-dependent check takes its expectation from times it measured:
# now_ms just before and after each key press and click (k0, k1), and the
# probe's own clock just before and after each screen read (read=T0,T1,NAME),
# so neither a slow start of a probe process nor a slow xdotool widens what a
# check accepts. A count that started no earlier than the key press that
# started it can never be ahead of the clock since that press: that bound is
# exact. What a correct program can be behind by is bounded by deadlines:
# LATE is how late a tick or a key poll may reach the window on a loaded
# machine before the check calls it a fault; a watch that gives up at its
# deadline fails, one that sees its condition earlier goes on at once.
LATE=${KZ_E2E_LATE_MS:-1500}

# stamped COMMAND...: runs it between two clock reads k0 and k1 (ms).
stamped() { k0=$(now_ms); "$@"; k1=$(now_ms); }
# ms_until T: the ms from now to the moment T (0 when past).
ms_until() { local d=$(($1 - $(now_ms))); [ "$d" -gt 0 ] && echo "$d" || echo 0; }

# watch CLASS MS|@T STOP label X,Y,W,H TEXT@HEIGHT... | image X,Y FILE...:
# the window read every 10 ms (see winprobe); sets watch_out. A wait for a
# count gives its deadline as @T and stops at ">=TEXT" (the texts listed in
# the order it counts): a probe that comes up late, as a start of a Wine
# process does on a loaded machine, reads a later count, which is the count
# reached as well (see reached_by for when).
watch() { watch_out=$(probe watch "$@"); }
watch_met() { [ "$(kv stop "$watch_out")" = 1 ]; }
# What the last read showed, and the changes seen, oldest first.
last_shown() { local l; l=$(kv last "$watch_out"); l=${l#*,}; echo "${l#*,}"; }
shown_series() { sed -n 's/^read=[0-9]*,[0-9]*,//p' <<<"$watch_out" | tr '\n' ' '; }
# first_seen NAME: sets seen_t0/seen_t1 to the first read that showed NAME.
first_seen() {
  local l
  l=$(grep -m1 -x "read=[0-9]*,[0-9]*,$1" <<<"$watch_out") || return 1
  l=${l#read=}
  seen_t0=${l%%,*}
  l=${l#*,}
  seen_t1=${l%%,*}
}

# The reads of the last watch that showed one of its texts, as "T1 NAME"
# lines (T1: the end of the read); a read that showed none (a capture in the
# middle of a repaint) is left out.
shown_reads() { sed -n 's/^read=[0-9]*,\([0-9]*\),\(..*\)$/\1 \2/p' <<<"$watch_out"; }

# A label text h:mm:ss, m:ss or s as seconds.
secs_of() { awk -F: '{ if (NF == 3) print $1 * 3600 + $2 * 60 + $3; else if (NF == 2) print $1 * 60 + $2; else print $1 + 0 }' <<<"$1"; }

# counts_within LO BASE FROM: every count the last watch saw (its texts read
# as seconds) lies within LO .. BASE + the whole seconds from FROM to the end
# of its read, and none was skipped while the probe was reading: a count
# more than one above the one seen before it came less than half a second
# (see reached_by) after the capture before it. Sets count_series (each text
# with the ms from FROM) for the message. A label stuck on a picture that
# is none of the texts fails its deadline.
counts_within() {
  local lo=$1 base=$2 from=$3 line b0= t1 name v hi was=
  count_series=
  while read -r line; do
    case $line in
      before=*) b0=${line#before=}; b0=${b0%%,*}; continue ;;
      read=*) ;;
      *) continue ;;
    esac
    line=${line#read=*,}
    t1=${line%%,*}
    name=${line#*,}
    [ -n "$name" ] || continue
    v=$(secs_of "$name")
    hi=$((base + (t1 - from) / 1000))
    count_series+="$name@$((t1 - from))ms "
    if [ "$v" -lt "$lo" ] || [ "$v" -gt "$hi" ]; then
      count_series+="(not within $lo..$hi)"
      return 1
    fi
    if [ -n "$was" ] && [ -n "$b0" ] && [ "$v" -gt $((was + 1)) ] && [ $((2 * (t1 - b0))) -lt 1000 ]; then
      count_series+="(skipped $((was + 1)): $((t1 - b0)) ms from the read before)"
      return 1
    fi
    was=$v b0=
  done <<<"$watch_out"
  # No read showed a count at all: what the probe printed tells why.
  [ -n "$count_series" ] || { count_series="no read showed a count (probe: $(tr '\n' ' ' <<<"$watch_out"))"; return 1; }
}

# reached_by TARGET DEADLINE COUNT_MS: the last watch, stopped at ">=TARGET"
# on the texts of a count up by one each COUNT_MS, came to TARGET or a later
# count, and in time. A correct program shows TARGET by DEADLINE (its due
# moment plus LATE) and one count more by each whole second after it, so the
# read that met the stop, begun at t0, shows no less than TARGET + the whole
# seconds from DEADLINE to t0: a read in time must show TARGET or more, a
# late read (a late probe) as much more as the clock asks.
# A later count than TARGET stands for TARGET only where the probe could
# have missed TARGET's showing: the meeting read is the watch's first (the
# probe came up late), or the time between the capture before it and its
# own (from the start of the read before to the end of the meeting read,
# which holds every hold-up of the probe in between) is half a count or
# more. Half, not a whole one: a correct program's count stands for COUNT_MS
# less however much later its own tick came than the next one. A probe that
# was reading, every 10 ms, saw a count the program showed; a step past it
# over less is a skipped count. Sets reached_how for the message.
reached_by() {
  local target=$1 deadline=$2 count_ms=$3 l t0 t1 v need=$1 p gap
  reached_how="saw: $(shown_series)"
  watch_met || return 1
  l=$(kv last "$watch_out")
  t0=${l%%,*}
  l=${l#*,}
  t1=${l%%,*}
  v=$(secs_of "$(last_shown)")
  [ "$t0" -gt "$deadline" ] && need=$((target + (t0 - deadline) / 1000))
  reached_how+="; $(last_shown) read $((t0 - deadline)) ms from the deadline, at least $need due"
  [ "$v" -ge "$need" ] || return 1
  [ "$v" -gt "$target" ] || return 0
  p=$(kv prior "$watch_out")
  [ -n "$p" ] || { reached_how+="; the watch's first read"; return 0; }
  gap=$((t1 - ${p%%,*}))
  reached_how+="; $gap ms from the read before it (${p##*,})"
  [ $((2 * gap)) -ge "$count_ms" ] || { reached_how+=": $target was skipped"; return 1; }
}

# check_counts WHAT LO BASE FROM: check, with the counts seen in the message.
check_counts() {
  local what=$1
  shift
  if counts_within "$@"; then pass "$what: $count_series"; else fail "$what: $count_series"; fi
}

# played_whole SECONDS LENGTH: the capture holds the sound once, whole: no
# more than 20 ms short, and at most 0.25 s long, as the system's mixer fills
# a buffer that ran empty on a loaded machine with silence, which the capture
# keeps (seen: 20 ms).
played_whole() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a != "" && a >= b - 0.02 && a <= b + 0.25) }'; }

between() { [ -n "$1" ] && [ "$1" -ge "$2" ] && [ "$1" -le "$3" ]; }
# region_within BOX W H: a non-empty box l,t,r,b inside a W x H client.
region_within() {
  local l t r b
  IFS=, read -r l t r b <<<"$1"
  [ -n "$b" ] && [ "$l" -ge 0 ] && [ "$t" -ge 0 ] && [ "$r" -le "$2" ] && [ "$b" -le "$3" ] && [ "$r" -gt "$l" ] &&
    [ "$b" -gt "$t" ]
}
# The error box shows the exception's message; a full stop may end the sentence.
box_text_is() { [ "$1" = "$2" ] || [ "$1" = "${2}2e" ]; }
# The text "<path> に書き込めません" of the ini file's write error, as hex bytes.
cannot_write_hex() { printf '%s に書き込めません' "$(winpath "$1")" | iconv -f UTF-8 -t CP932 | od -An -tx1 | tr -d ' \n'; }

# check_window OUT CLASS X Y W H: the facts of a shown shaped window.
check_window() {
  local out=$1 cls=$2 x=$3 y=$4 w=$5 h=$6 box
  check "window class $cls" [ "$(kv class "$out")" = "$cls" ]
  check "client $w x $h at ($x, $y)" [ "$(kv client "$out")" = "$x,$y,$w,$h" ]
  check "no frame: window rectangle = client" [ "$(kv window "$out")" = "$x,$y,$w,$h" ]
  check "topmost" [ "$(kv topmost "$out")" = 1 ]
  box=$(kv rgnbox "$out")
  check "has a window region (type $(kv rgntype "$out"))" between "$(kv rgntype "$out")" 2 3
  check "region box $box within the client" region_within "$box" "$w" "$h"
  check "region is not the full rectangle" [ "$(kv rgnfull "$out")" = 0 ]
}

e2e_cleanup() {
  stop_app
  local p
  for p in "${probe_bg[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
}

# e2e_begin: the scratch folder, the clean-up, and one Wine process alive
# for the whole run, which keeps Wine's server and desktop up between the
# scenarios, so each start costs a fraction of a second. It lives for the
# run's time limit (KZ_E2E_SECONDS, which CTest sets to its own) unless the
# clean-up ends it first.
e2e_begin() {
  trap e2e_cleanup EXIT
  trap 'exit 143' TERM INT
  mkdir -p "$scratch"
  "${wine_run[@]}" "$probe_exe" idle "$((${KZ_E2E_SECONDS:-900} * 1000))" >/dev/null 2>&1 &
  probe_bg+=($!)
  # Keys typed by earlier tests would otherwise still answer "pressed" to the
  # programs' global key polls.
  probe clearkeys >/dev/null
}

# run_scenarios FUNCTION...: each in turn; KZ_E2E_ONLY="f g" runs only those.
run_scenarios() {
  local f
  for f; do
    [ -z "${KZ_E2E_ONLY:-}" ] || [[ " $KZ_E2E_ONLY " == *" ${f%% *} "* ]] || continue
    eval "$f"
  done
}

e2e_end() {
  if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed"
    exit 1
  fi
  echo "all end-to-end checks passed"
}
