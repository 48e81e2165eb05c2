#!/usr/bin/env bash
# kelmo_e2e.sh KELMO_EXE WINPROBE_EXE ASSETS_DIR SCRATCH WINE_RUN...
#
# The real Kelmo.exe under Wine on the test command's X display, driven by
# real mouse and keys; what each scenario does is said in e2e_lib.sh. A timer
# button's look is compared with its bitmaps from ASSETS_DIR.
set -u
if [ $# -lt 5 ]; then
  echo "usage: $0 KELMO_EXE WINPROBE_EXE ASSETS_DIR SCRATCH WINE_RUN..." >&2
  exit 2
fi
app=Kelmo app_exe=$1 probe_exe=$2 assets=$3 scratch=$4
shift 4
wine_run=("$@")
source "$(dirname "$0")/e2e_lib.sh"

e2e_begin

# The text of a moment as the user's formats write it (the form the program
# itself writes "StopDTime" in; checked against the program in the first scenario).
timetext() { probe timetext "$@"; }

# looks CLASS K...: the look each timer button K shows, "running" or
# "stopped" (or "none" for neither), joined by blanks. RBtnK stands at
# client (1 + 34 (K - 1), 2); its first glyph is the running look.
looks() {
  local cls=$1 k img out=()
  shift
  for k; do
    img=$(kv image "$(probe image "$cls" $((1 + 34 * (k - 1))),2 "$assets/btn_off.bmp" "$assets/btn_on.bmp")")
    case "$img" in
      btn_off.bmp) out+=(running) ;;
      btn_on.bmp) out+=(stopped) ;;
      *) out+=(none) ;;
    esac
  done
  echo "${out[*]}"
}

# wait_looks CLASS LOOKS K...: the buttons come to show LOOKS (as looks
# prints them) within 10 s: the first paint can follow the window's show by
# seconds on a loaded machine.
looks_are() { [ "$(looks "$1" "${@:3}")" = "$2" ]; }
wait_looks() { wait_for 10000 looks_are "$@"; }

# wait_look CLASS K running|stopped: waits (up to LATE after a key poll of
# 350 ms) until timer K's button shows that look; sets look_t1, the end of
# the first read that showed it.
wait_look() {
  local file=btn_off.bmp
  [ "$3" = stopped ] && file=btn_on.bmp
  watch "$1" $((350 + LATE + 1000)) "=$file" image $((1 + 34 * ($2 - 1))),2 "$assets/btn_off.bmp" "$assets/btn_on.bmp"
  watch_met && first_seen "$file" && look_t1=$seen_t1
}
# sleep_until T: lets the time pass up to the moment T (ms).
sleep_until() { local d; d=$(ms_until "$1"); [ "$d" -gt 0 ] && sleep "$(awk -v d="$d" 'BEGIN { print d / 1000 }')"; return 0; }

# check_ticks WHAT PRESET LEFT FROM SEEN SAVED: a countdown started from
# PRESET no earlier than FROM (the click or key) and seen running at SEEN was
# saved at SAVED with LEFT seconds: its ticks come each whole second after
# the start, so it cannot have ticked more often than the whole seconds from
# FROM to SAVED (20 ms more: the file's time can be a kernel tick behind, a
# tick a few ms early); every tick due LATE before the save was counted.
check_ticks() {
  local what=$1 preset=$2 left=$3 from=$4 seen=$5 saved=$6 lo hi
  lo=$(((saved - seen - LATE) / 1000))
  [ "$lo" -lt 0 ] && lo=0
  hi=$(((saved + 20 - from) / 1000))
  check "$what: $left left, $((preset - left)) ticks; $lo..$hi in the $((saved - from)) ms from the start to the save" \
    between "$((preset - left))" "$lo" "$hi"
}

# check_countdown WHAT BASE FROM HI: every count the last watch read lies
# within BASE less the whole seconds from FROM to the end of its read (20 ms
# more: the file's time can be a kernel tick behind) .. HI.
check_countdown() {
  local what=$1 base=$2 from=$3 hi=$4 t1 name lo series= ok=1
  while read -r t1 name; do
    lo=$((base - (t1 + 20 - from) / 1000))
    series+="$name@$((t1 - from))ms "
    if [ "$name" -lt "$lo" ] || [ "$name" -gt "$hi" ]; then
      series+="(not within $lo..$hi) "
      ok=0
      break
    fi
  done < <(shown_reads)
  [ -n "$series" ] || ok=0
  if [ $ok = 1 ]; then pass "$what: $series"; else fail "$what: $series"; fi
}

expected_full_ini() {
  # The keys in the order of their first write: "TimerNum" at the first start,
  # then the 53 of the first save, with the defaults of a first start.
  local k t=(7200 300 60 300 300 300 300) sc=(5 6 7 1 2 3 4)
  printf '[Form]\r\nTimerNum=3\r\nTop=20\r\nLeft=20\r\n'
  for k in 1 2 3 4 5 6 7; do printf 'myTime0%d=%d\r\n' $k "${t[k - 1]}"; done
  for k in 1 2 3 4 5 6 7; do printf 'tmpTime0%d=0\r\n' $k; done
  for k in 1 2 3 4 5 6 7; do printf 'mySC0%d=%d\r\n' $k "${sc[k - 1]}"; done
  for k in 1 2 3 4 5 6 7; do printf 'mySCS0%d=0\r\n' $k; done
  for k in 1 2 3 4 5 6 7; do printf 'mySAC0%d=0\r\n' $k; done
  printf 'jyo_0=0\r\n'
  for k in 1 2 3 4 5 6 7; do printf 'doDef0%d=1\r\n' $k; done
  for k in 1 2 3 4 5 6 7; do printf 'myWav0%d=\r\n' $k; done
}


# ---- scenarios ----------------------------------------------------------------------------

first_start() {
  scenario first-start
  start_app TForm3 || return
  local out
  out=$(probe info TForm3 106,4 17,25 51,25 85,25)
  check_window "$out" TForm3 20 20 110 52
  check "the close button's point (106, 4) is in the region" [ "$(kv pt_106_4 "$out")" = 1 ]
  check "timer buttons' points (17|51|85, 25) are in the region" \
    [ "$(kv pt_17_25 "$out")$(kv pt_51_25 "$out")$(kv pt_85_25 "$out")" = 111 ]
  check "the three timer buttons show the stopped look" wait_looks TForm3 "stopped stopped stopped" 1 2 3
  check "right after the start the file holds only TimerNum=3" \
    cmp -s "$dir/Kelmo.ini" <(printf '[Form]\r\nTimerNum=3\r\n')
  local t0=$(($(now_ms) / 1000))
  close_app TForm3 || return
  local t1=$(($(now_ms) / 1000))
  check "after the close: the [Form] section with every key in order" \
    cmp -s <(grep -av '^StopDTime=' "$dir/Kelmo.ini") <(expected_full_ini)
  check "StopDTime is the last line" [ "$(tail -n1 "$dir/Kelmo.ini" | cut -d= -f1)" = StopDTime ]
  local stop s ok=1
  stop=$(ini_get StopDTime)
  grep -qxF -- "$stop" <(timetext $(seq $((t0 - 1)) $((t1 + 1)))) || ok=0
  check "StopDTime \"$stop\" is the moment of the close in the user's formats" [ $ok = 1 ]
}

timer_num() {
  # value written before the start -> class that opens
  local value=$1 cls=$2 w=$3 n=${2#TForm}
  scenario "timernum-${value//[^0-9a-z]/_}"
  printf '[Form]\r\nTimerNum=%s\r\n' "$value" >"$dir/Kelmo.ini"
  start_app "$cls" || return
  local out
  out=$(probe info "$cls")
  check "TimerNum=$value opens $cls" [ "$(kv class "$out")" = "$cls" ]
  check "$cls's client is $w x 52 at (20, 20)" [ "$(kv client "$out")" = "20,20,$w,52" ]
  check "TimerNum=$value is written back as $n" [ "$(ini_get TimerNum)" = "$n" ]
  close_app "$cls"
}

click_starts() {
  scenario click-starts
  start_app TForm3 || return
  # Client (17, 25) is below the drag strip of timer 1's button.
  stamped click 37 45
  local c0=$k0 seen
  check "timer 1's button shows the running look" wait_look TForm3 1 running
  seen=${look_t1:-$(now_ms)}
  check "  the others the stopped one" [ "$(looks TForm3 1 2 3)" = "running stopped stopped" ]
  sleep_until $((seen + 2500))
  close_app TForm3 || return
  check_ticks "timer 1 ran" 7200 "$(ini_get tmpTime01)" "$c0" "$seen" "$(mtime_ms "$dir/Kelmo.ini")"
  check "timer 2 stayed stopped" [ "$(ini_get tmpTime02)" = 0 ]
}

click_stops() {
  scenario click-stops
  printf '[Form]\r\nmyTime02=100\r\n' >"$dir/Kelmo.ini"
  start_app TForm3 || return
  local c2 seen2
  stamped click 37 45
  check "a click starts timer 1" wait_look TForm3 1 running
  stamped click 71 45
  c2=$k0
  check "a click starts timer 2" wait_look TForm3 2 running
  seen2=${look_t1:-$(now_ms)}
  stamped click 37 45
  check "a second click stops timer 1" wait_look TForm3 1 stopped
  sleep_until $((seen2 + 2500))
  check "timer 1's button is back to the stopped look, timer 2's runs" \
    [ "$(looks TForm3 1 2 3)" = "stopped running stopped" ]
  close_app TForm3 || return
  check "the second click stopped timer 1 (tmpTime01=$(ini_get tmpTime01))" [ "$(ini_get tmpTime01)" = 0 ]
  check_ticks "timer 2, clicked once, still ran" 100 "$(ini_get tmpTime02)" "$c2" "$seen2" "$(mtime_ms "$dir/Kelmo.ini")"
}

shortcut_elsewhere() {
  scenario shortcut-elsewhere
  start_app TForm3 || return
  # Another Wine window takes the focus; the keys go to it.
  # It lives for its show, the chord and the reads of the look, each up to SHOW_MS.
  "${wine_run[@]}" "$probe_exe" focuswindow $((3 * SHOW_MS)) >"$dir/focus.out" 2>/dev/null &
  local fpid=$!
  probe_bg+=($fpid)
  wait_for "$SHOW_MS" grep -q '^focus=' "$dir/focus.out"
  check "the probe window has the focus" grep -q '^focus=1' "$dir/focus.out"
  # X sends keys to the window under the pointer: the probe's.
  xdotool mousemove 550 400
  # The chord is held until the timer was seen to start: Wine keeps no
  # "pressed since the last query" bit for VK_CONTROL, so the chord must be
  # down at one of the program's polls (every 350 ms).
  local k_down seen
  k_down=$(now_ms)
  xdotool keydown ctrl+5
  check "Ctrl+5 started timer 1 in the background" wait_look TForm3 1 running
  seen=${look_t1:-$(now_ms)}
  xdotool keyup ctrl+5
  wait_for "$SHOW_MS" grep -q '^keydown=0x35' "$dir/focus.out"
  check "the focused probe window received Ctrl and 5 while in the foreground" \
    grep -q '^keydown=0x35 fg=1' "$dir/focus.out"
  probe close KzProbeFocus 5000 >/dev/null
  sleep_until $((seen + 2000))
  close_app TForm3 || return
  check_ticks "  and it ran" 7200 "$(ini_get tmpTime01)" "$k_down" "$seen" "$(mtime_ms "$dir/Kelmo.ini")"
  check "no other timer started" [ "$(ini_get tmpTime02)$(ini_get tmpTime03)" = 00 ]
}

alarm_builtin() {
  scenario alarm-builtin
  printf '[Form]\r\nmyTime01=2\r\n' >"$dir/Kelmo.ini"
  start_app TForm3 || return
  stamped click 37 45
  local c0=$k0 c1=$k1
  wait_capture $((2000 + 2 * LATE + 3000)) || { fail "no sound within $((2000 + 2 * LATE + 3000)) ms of the start"; close_app TForm3; return; }
  local secs at
  secs=$(captured_seconds)
  at=$(($(mtime_ms "$dir/home/captured.wav") - c0))
  # The second tick comes 2 s after a start no earlier than the click (the
  # file's time may be 10 ms behind); the click and the tick may each reach
  # the window up to LATE late, and the sound (0.371 s) ends up to a second
  # after it began, the device's buffer included.
  check "the alarm sounded at the 2nd tick (sound done $at ms after the click)" \
    between "$at" 1990 $((c1 - c0 + 2000 + 2 * LATE + 1000))
  check "the built-in alarm was played: $secs s" played_whole "$secs" 0.371
  check "the expired timer's button shows the stopped look again" wait_look TForm3 1 stopped
  # The system's close message closes at once: the save follows the message
  # within a moment, and no closing sound is played.
  local cap_before
  cap_before=$(stat -c '%s %.9Y' "$dir/home/captured.wav")
  close_app TForm3 || return
  check_saved_at_once
  check "WM_CLOSE played no closing sound" [ "$(stat -c '%s %.9Y' "$dir/home/captured.wav")" = "$cap_before" ]
  check "the expired timer was saved stopped" [ "$(ini_get tmpTime01)" = 0 ]
  check "StopDTime was saved" [ -n "$(ini_get StopDTime)" ]
}

alarm_file() {
  scenario alarm-file
  probe mkwav "$dir/alarm.wav" 0.8 >/dev/null || { fail "cannot make the alarm file"; return; }
  printf '[Form]\r\nmyTime01=2\r\ndoDef01=0\r\nmyWav01=%s\r\n' "$(winpath "$dir/alarm.wav")" >"$dir/Kelmo.ini"
  start_app TForm3 || return
  click 37 45
  wait_capture $((2000 + 2 * LATE + 3000)) || { fail "no sound within $((2000 + 2 * LATE + 3000)) ms of the start"; close_app TForm3; return; }
  local secs
  secs=$(captured_seconds)
  check "the alarm file was played instead of the built-in alarm: $secs s" played_whole "$secs" 0.8
  close_app TForm3 || return
  check "the file alarm setting was kept" [ "$(ini_get doDef01)|$(ini_get myWav01)" = "0|$(winpath "$dir/alarm.wav")" ]
}

close_button() {
  scenario close-button
  start_app TForm3 || return
  stamped click 37 45
  local c0=$k0 seen t_click
  check "timer 1 runs" wait_look TForm3 1 running
  seen=${look_t1:-$(now_ms)}
  sleep_until $((seen + 1500))
  # The close button: client (34N - 1 + 5, 4) for N = 3.
  t_click=$(now_ms)
  click 126 24
  wait_exit || return
  local t_save
  check_closed_after_sound "$t_click"
  check "the close came within a few seconds" between $((t_save - t_click)) 0 $((4000 + LATE))
  check_ticks "the save holds the state of that moment" 7200 "$(ini_get tmpTime01)" "$c0" "$seen" "$t_save"
}

drag_strip() {
  scenario drag-strip
  printf '[Form]\r\nLeft=300\r\nTop=200\r\n' >"$dir/Kelmo.ini"
  start_app TForm3 || return
  check "the window opens at Left/Top of the file" [ "$(kv client "$(probe info TForm3)")" = "300,200,110,52" ]
  # A left press at client (40, 5), in the strip over timer 2's button, drags.
  drag_by_60_40 340 205
  check "the drag moved the window by (60, 40)" wait_client TForm3 "360,240,110,52"
  close_app TForm3 || return
  check "the new position was saved" [ "$(ini_get Left),$(ini_get Top)" = "360,240" ]
  check "the press in the strip did not reach timer 2's button" [ "$(ini_get tmpTime02)" = 0 ]
}

resume() {
  scenario resume
  # A save 200 s ago with 600 s left, in the program's own date-time text.
  # Started at the top of a second, the program reads the clock within it.
  local i stop
  for i in $(seq 100); do [ $(($(now_ms) % 1000)) -lt 100 ] && break; sleep 0.01; done
  stop=$(($(now_ms) / 1000 - 200))
  printf '[Form]\r\ntmpTime01=600\r\nStopDTime=%s\r\n' "$(timetext $stop)" >"$dir/Kelmo.ini"
  start_app TForm3 || return
  local t_shown
  t_shown=$(now_ms)
  # The start writes "TimerNum" just before it reads the clock at f, and its
  # window shows after: f lies between that write and t_shown, so the
  # elapsed seconds lie within e_lo..e_hi. The timer resumes with
  # 600 - elapsed + 1 and counts down by its ticks, each a whole second after
  # f: at a read ending at t it shows no less than 601 - e_hi less the whole
  # seconds since the write (20 ms more: the file's time can be a kernel tick
  # behind), and never more than 601 - e_lo.
  local t_read e_lo e_hi
  t_read=$(mtime_ms "$dir/Kelmo.ini")
  e_lo=$(((t_read - stop * 1000) / 1000))
  e_hi=$(((t_shown - stop * 1000) / 1000))
  watch TForm3 2500 - "label=ＭＳ Ｐゴシック" 3,38,30,12 $(seq -f '%g@-12' 200 405)
  check_countdown "the resumed timer's label (elapsed $e_lo..$e_hi s)" $((601 - e_hi)) "$t_read" $((601 - e_lo))
  check "the resumed timer's button shows the running look" wait_look TForm3 1 running
  local seen=${look_t1:-$(now_ms)}
  check "  timer 2 stays stopped" [ "$(looks TForm3 2)" = stopped ]
  close_app TForm3 || return
  local tmp saved n_lo n_hi
  tmp=$(ini_get tmpTime01)
  saved=$(mtime_ms "$dir/Kelmo.ini")
  n_lo=$(((saved - seen - LATE) / 1000))
  [ "$n_lo" -lt 0 ] && n_lo=0
  n_hi=$(((saved + 20 - t_read) / 1000))
  check "saved as resumed with 600 - elapsed + 1 (elapsed $e_lo..$e_hi s), less $n_lo..$n_hi ticks: tmpTime01=$tmp" \
    between "$tmp" $((600 - e_hi + 1 - n_hi)) $((600 - e_lo + 1 - n_lo))
}

unwritable() {
  scenario unwritable
  mkdir "$dir/Kelmo.ini"
  local want out text
  want=$(cannot_write_hex "$dir/Kelmo.ini")
  start_app || return
  # The start's write of "TimerNum" fails: the box comes before the window shows.
  out=$(probe errorbox "$SHOW_MS")
  text=$(kv text "$out")
  check "the start shows the error box with the path" box_text_is "$text" "$want"
  probe wait TForm3 "$SHOW_MS" >/dev/null
  check "the window opens after the box" probe exists TForm3
  probe close TForm3 0 >/dev/null
  out=$(probe errorbox "$SHOW_MS")
  text=$(kv text "$out")
  check "the failed save shows the error box with the path" box_text_is "$text" "$want"
  # A quiet moment of 0.5 s: a window that the failed close still took down
  # would be gone within a few milliseconds of the box.
  sleep 0.5
  check "the window stays open after the box is dismissed" probe exists TForm3
  check "the program still runs" kill -0 "$app_pid"
  # Once the file can be written, the next close saves and ends the program.
  rmdir "$dir/Kelmo.ini"
  close_app TForm3 || return
  check "a later close saved" [ "$(ini_get Left)" = 20 ]
}

# A real right click on the lower part of timer 1's button opens its settings
# dialog where the window's position puts it; a preset and OK change the
# timer's preset, which the close then saves.
settings_dialog() {
  scenario settings_dialog
  printf '[Form]\r\nTimerNum=3\r\n' >"$dir/Kelmo.ini"
  start_app TForm3 || return
  xdotool mousemove 37 45 click 3
  if ! probe wait TFormX "$SHOW_MS" >/dev/null; then
    fail "no settings dialog"
    stop_app
    return
  fi
  check "its caption names timer 1" has_window "タイマー1 設定"
  local info win client wl wt cx cy
  info=$(probe info TFormX)
  win=$(kv window "$info")
  client=$(kv client "$info")
  IFS=, read -r wl wt _ _ <<<"$win"
  IFS=, read -r cx cy _ _ <<<"$client"
  # Top = max(0, min(H - 191, 20 - 27)) = 0; Left = min(W - 293, 20) = 20.
  check "placed at (20, 0) (got $wl, $wt)" [ "$wl,$wt" = "20,0" ]
  xdotool mousemove $((cx + 100 + 18)) $((cy + 56 + 10)) click 1  # "5分"
  sleep 0.3
  xdotool mousemove $((cx + 256 + 13)) $((cy + 137 + 10)) click 1  # OK
  check "OK closes the dialog" wait_gone TFormX
  close_app TForm3 || return
  check "the new preset is saved: myTime01=$(ini_get myTime01)" [ "$(ini_get myTime01)" = 300 ]
}

# A real click on "7 Timer" in the 3-timer window's pop-up menu, the program
# started from a folder whose path holds blanks and Japanese characters: that
# process ends and the same executable opens the 7-timer window, where it
# stands by the screen's real width; the running timers go on and a timer
# above the old count comes back from the file. No sound is played.
switch_count() {
  scenario "switch 切替 タイマー"
  local W L want_left
  W=$(kv width "$(probe screen)")
  L=$((W - 160))  # the right half: the right edge stays, 34 x (3 - 7) to the left
  want_left=$((L - 136))
  [ "$want_left" -gt $((W - 246)) ] && want_left=$((W - 246))
  printf '[Form]\r\nTimerNum=3\r\nLeft=%d\r\nTop=200\r\nmyTime02=500\r\ntmpTime05=400\r\n' "$L" >"$dir/Kelmo.ini"
  start_app TForm3 || return
  local old_pid c1 c2 seen1 seen2 out menu ml mt mr mb
  old_pid=$(kv pid "$(probe pid TForm3)")
  stamped click $((L + 17)) 225  # timer 1 starts from 7200
  c1=$k0
  stamped click $((L + 51)) 225  # timer 2 from 500
  c2=$k0
  check "timer 1 runs" wait_look TForm3 1 running
  seen1=${look_t1:-$(now_ms)}
  check "timer 2 runs" wait_look TForm3 2 running
  seen2=${look_t1:-$(now_ms)}
  sleep_until $((seen2 + 1500))
  # A right press in the top rows of timer 1's button pops the menu at the mouse.
  xdotool mousemove $((L + 17)) 208 click 3
  out=$(probe menurect "$SHOW_MS") || { fail "no pop-up menu"; stop_app; return; }
  menu=$(kv menu "$out")
  IFS=, read -r ml mt mr mb <<<"$menu"
  # Nine items of one height: the show-zero item, "1 Timer" .. "7 Timer", the quit item.
  local t_switch
  t_switch=$(now_ms)
  click $(((ml + mr) / 2)) $((mt + (mb - mt) * 15 / 18))  # the middle of item 8 of 9
  wait_exit || { probe close TForm7 5000 >/dev/null; return; }
  pass "the 3-timer process ended with code 0"
  if ! probe wait TForm7 "$SHOW_MS" >/dev/null; then
    fail "no 7-timer window after the switch"
    return
  fi
  local t_shown
  t_shown=$(now_ms)
  out=$(probe info TForm7)
  check "the new window is TForm7" [ "$(kv class "$out")" = TForm7 ]
  check "it is another process ($(kv pid "$(probe pid TForm7)") after $old_pid)" \
    [ "$(kv pid "$(probe pid TForm7)")" != "$old_pid" ]
  check "no 3-timer window is left" no_window TForm3
  check "its left keeps the right edge on a $W-pixel screen: $want_left" \
    [ "$(kv client "$out")" = "$want_left,200,246,52" ]
  check "the file names 7 timers" [ "$(ini_get TimerNum)" = 7 ]
  check "the switch wrote the new left" [ "$(ini_get Left)" = "$want_left" ]
  sleep_until $((t_shown + 2500))
  probe close TForm7 "$SHOW_MS" >/dev/null || fail "the 7-timer window did not close"
  # A timer's count at the last save: its preset, less its ticks in the old
  # process (from its click to the switch's save), less the elapsed seconds
  # the new process found since the whole second the switch wrote, plus one,
  # less its ticks in the new process. However the time falls into seconds,
  # all of that together cannot take off more than the whole seconds from
  # the click to the last save, plus one (the fraction of the switch's
  # second that its whole-second time drops); and no less than the ticks
  # due LATE before the switch and before the close (none counted at the
  # start of the new process, which takes no tick before its window shows).
  local saved old_lo new_lo tmp1 tmp2 tmp5
  saved=$(mtime_ms "$dir/Kelmo.ini")
  new_lo=$(((saved - t_shown - LATE) / 1000))
  [ "$new_lo" -lt 0 ] && new_lo=0
  tmp1=$(ini_get tmpTime01) tmp2=$(ini_get tmpTime02) tmp5=$(ini_get tmpTime05)
  old_lo=$(((t_switch - seen1 - LATE) / 1000))
  [ "$old_lo" -lt 0 ] && old_lo=0
  check "timer 1 went on in the new window: tmpTime01=$tmp1" \
    between "$tmp1" $((7200 - (saved + 40 - c1) / 1000)) $((7200 + 1 - old_lo - new_lo))
  old_lo=$(((t_switch - seen2 - LATE) / 1000))
  [ "$old_lo" -lt 0 ] && old_lo=0
  check "timer 2 went on in the new window: tmpTime02=$tmp2" \
    between "$tmp2" $((500 - (saved + 40 - c2) / 1000)) $((500 + 1 - old_lo - new_lo))
  # Timer 5 was saved unchanged by the old process at the switch, after the click.
  check "timer 5, above the old count, was kept and runs now: tmpTime05=$tmp5" \
    between "$tmp5" $((400 - (saved + 40 - t_switch) / 1000)) $((400 + 1 - new_lo))
  check "no sound was played" [ ! -s "$dir/home/captured.wav" ]
}

# The end of the session, sent by another process: the window saves and the
# program ends its message loop and exits with code 0.
session_end() {
  scenario session-end
  start_app TForm3 || return
  stamped click 37 45
  local c0=$k0 seen out
  check "timer 1 runs" wait_look TForm3 1 running
  seen=${look_t1:-$(now_ms)}
  sleep_until $((seen + 1500))
  out=$(probe endsession TForm3)
  check "WM_ENDSESSION was handled" [ "$(kv sent "$out")" = 1 ]
  check_saved_in_endsession "$out"
  wait_exit || return
  pass "the program ended with code 0"
  check_ticks "the session end saved the running timer" 7200 "$(ini_get tmpTime01)" "$c0" "$seen" "$(mtime_ms "$dir/Kelmo.ini")"
  check "StopDTime was saved" [ -n "$(ini_get StopDTime)" ]
}

run_scenarios "first_start" \
  "switch_count" \
  "session_end" \
  "settings_dialog" \
  "timer_num 7 TForm7 246" \
  "timer_num abc TForm3 110" \
  "timer_num 0 TForm3 110" \
  "timer_num 8 TForm3 110" \
  "timer_num -1 TForm3 110" \
  "click_starts" \
  "click_stops" \
  "shortcut_elsewhere" \
  "alarm_builtin" \
  "alarm_file" \
  "close_button" \
  "drag_strip" \
  "resume" \
  "unwritable"

e2e_end
