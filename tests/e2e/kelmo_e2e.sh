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

no_window_of() { ! probe exists "$1"; }

e2e_begin 280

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
  check "the three timer buttons show the stopped look" [ "$(looks TForm3 1 2 3)" = "stopped stopped stopped" ]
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
  local t_click
  t_click=$(now_ms)
  click 37 45
  sleep 2.5
  check "timer 1's button shows the running look, the others the stopped one" \
    [ "$(looks TForm3 1 2 3)" = "running stopped stopped" ]
  close_app TForm3 || return
  local tmp d
  tmp=$(ini_get tmpTime01)
  d=$(($(mtime_ms "$dir/Kelmo.ini") - t_click))
  # Running: the preset less one per whole second between the click and the save.
  check "timer 1 ran: tmpTime01=$tmp after $d ms" between "$tmp" $((7200 - d / 1000 - 1)) $((7200 - (d - 400) / 1000))
  check "timer 2 stayed stopped" [ "$(ini_get tmpTime02)" = 0 ]
}

click_stops() {
  scenario click-stops
  printf '[Form]\r\nmyTime02=100\r\n' >"$dir/Kelmo.ini"
  start_app TForm3 || return
  local t2
  click 37 45
  sleep 0.4
  t2=$(now_ms)
  click 71 45
  sleep 1.4
  click 37 45
  sleep 1.4
  check "timer 1's button is back to the stopped look, timer 2's runs" \
    [ "$(looks TForm3 1 2 3)" = "stopped running stopped" ]
  close_app TForm3 || return
  local tmp2 d
  tmp2=$(ini_get tmpTime02)
  d=$(($(mtime_ms "$dir/Kelmo.ini") - t2))
  check "the second click stopped timer 1 (tmpTime01=$(ini_get tmpTime01))" [ "$(ini_get tmpTime01)" = 0 ]
  check "timer 2, clicked once, still ran: tmpTime02=$tmp2 after $d ms" \
    between "$tmp2" $((100 - d / 1000 - 1)) $((100 - (d - 400) / 1000))
}

shortcut_elsewhere() {
  scenario shortcut-elsewhere
  start_app TForm3 || return
  # Another Wine window takes the focus; the keys go to it.
  "${wine_run[@]}" "$probe_exe" focuswindow 20000 >"$dir/focus.out" 2>/dev/null &
  local fpid=$! i
  probe_bg+=($fpid)
  for i in $(seq 100); do grep -q '^focus=' "$dir/focus.out" && break; sleep 0.1; done
  check "the probe window has the focus" grep -q '^focus=1' "$dir/focus.out"
  # X sends keys to the window under the pointer: the probe's.
  xdotool mousemove 550 400
  local t_key
  t_key=$(now_ms)
  # The chord is held across a poll (350 ms): Wine keeps no "pressed since the
  # last query" bit for VK_CONTROL, so a tap between two polls is not seen.
  xdotool keydown ctrl+5
  sleep 0.6
  xdotool keyup ctrl+5
  sleep 1.5
  check "the focused probe window received Ctrl and 5 while in the foreground" \
    grep -q '^keydown=0x35 fg=1' "$dir/focus.out"
  probe close KzProbeFocus 5000 >/dev/null
  close_app TForm3 || return
  local tmp d
  tmp=$(ini_get tmpTime01)
  d=$(($(mtime_ms "$dir/Kelmo.ini") - t_key))
  check "Ctrl+5 started timer 1 in the background: tmpTime01=$tmp after $d ms" \
    between "$tmp" $((7200 - d / 1000 - 1)) $((7200 - (d - 1000) / 1000))
  check "no other timer started" [ "$(ini_get tmpTime02)$(ini_get tmpTime03)" = 00 ]
}

alarm_builtin() {
  scenario alarm-builtin
  printf '[Form]\r\nmyTime01=2\r\n' >"$dir/Kelmo.ini"
  start_app TForm3 || return
  local t_click
  t_click=$(now_ms)
  click 37 45
  wait_capture 140 || { fail "no sound within 7 s of the start"; close_app TForm3; return; }
  local secs at
  secs=$(captured_seconds)
  at=$(($(mtime_ms "$dir/home/captured.wav") - t_click))
  check "the alarm sounded at the 2nd tick (sound done $at ms after the click)" between "$at" 1800 4500
  check "the built-in alarm was played: $secs s" near "$secs" 0.371 0.02
  check "the expired timer's button shows the stopped look again" [ "$(looks TForm3 1)" = stopped ]
  # The system's close message closes at once: the save follows the message
  # within a moment, and no closing sound is played.
  local cap_before
  cap_before=$(stat -c '%s %.9Y' "$dir/home/captured.wav")
  close_app TForm3 || return
  local saved_after=$(($(mtime_ms "$dir/Kelmo.ini") - close_post_ms))
  check "WM_CLOSE saved at once ($saved_after ms after the message)" between "$saved_after" -20 1000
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
  wait_capture 140 || { fail "no sound within 7 s of the start"; close_app TForm3; return; }
  local secs
  secs=$(captured_seconds)
  check "the alarm file was played instead of the built-in alarm: $secs s" near "$secs" 0.8 0.02
  close_app TForm3 || return
  check "the file alarm setting was kept" [ "$(ini_get doDef01)|$(ini_get myWav01)" = "0|$(winpath "$dir/alarm.wav")" ]
}

close_button() {
  scenario close-button
  start_app TForm3 || return
  local t_start t_click
  t_start=$(now_ms)
  click 37 45
  sleep 1.5
  # The close button: client (34N - 1 + 5, 4) for N = 3.
  t_click=$(now_ms)
  click 126 24
  wait_exit || return
  local t_save
  check_closed_after_sound "$t_click"
  check "the close came within a few seconds" between $((t_save - t_click)) 0 4000
  local tmp d=$((t_save - t_start))
  tmp=$(ini_get tmpTime01)
  check "the save holds the state of that moment: tmpTime01=$tmp, $d ms after the start" \
    between "$tmp" $((7200 - d / 1000 - 1)) $((7200 - (d - 400) / 1000))
}

drag_strip() {
  scenario drag-strip
  printf '[Form]\r\nLeft=300\r\nTop=200\r\n' >"$dir/Kelmo.ini"
  start_app TForm3 || return
  check "the window opens at Left/Top of the file" [ "$(kv client "$(probe info TForm3)")" = "300,200,110,52" ]
  # A left press at client (40, 5), in the strip over timer 2's button, drags.
  drag_by_60_40 340 205
  check "the drag moved the window by (60, 40)" [ "$(kv client "$(probe info TForm3)")" = "360,240,110,52" ]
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
  # The start writes "TimerNum" just before it reads the clock: that write's
  # time gives the elapsed seconds the program saw.
  local t_read
  t_read=$(mtime_ms "$dir/Kelmo.ini")
  check "the resumed timer's button shows the running look" [ "$(looks TForm3 1 2)" = "running stopped" ]
  close_app TForm3 || return
  local tmp e_lo e_hi
  tmp=$(ini_get tmpTime01)
  e_lo=$(((t_read - stop * 1000) / 1000))
  e_hi=$(((t_read + 50 - stop * 1000) / 1000))
  check "resumed with 600 - elapsed + 1 (elapsed $e_lo s): saved tmpTime01=$tmp" \
    between "$tmp" $((600 - e_hi + 1 - 1)) $((600 - e_lo + 1))
  if [ "$e_lo" = 200 ]; then
    check "started within the second: 401, or 400 after a tick (got $tmp)" between "$tmp" 400 401
  else
    echo "  note: the start took past the second (elapsed $e_lo s)"
  fi
}

unwritable() {
  scenario unwritable
  mkdir "$dir/Kelmo.ini"
  local want out text
  want=$(cannot_write_hex "$dir/Kelmo.ini")
  start_app || return
  # The start's write of "TimerNum" fails: the box comes before the window shows.
  out=$(probe errorbox 15000)
  text=$(kv text "$out")
  check "the start shows the error box with the path" box_text_is "$text" "$want"
  probe wait TForm3 15000 >/dev/null
  check "the window opens after the box" probe exists TForm3
  probe close TForm3 0 >/dev/null
  out=$(probe errorbox 15000)
  text=$(kv text "$out")
  check "the failed save shows the error box with the path" box_text_is "$text" "$want"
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
  if ! probe wait TFormX 10000 >/dev/null; then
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
  local i
  for i in $(seq 50); do probe exists TFormX || break; sleep 0.1; done
  if probe exists TFormX; then fail "OK did not close the dialog"; else pass "OK closes the dialog"; fi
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
  local old_pid t_click out menu ml mt mr mb
  old_pid=$(kv pid "$(probe pid TForm3)")
  t_click=$(now_ms)
  click $((L + 17)) 225  # timer 1 starts from 7200
  click $((L + 51)) 225  # timer 2 from 500
  sleep 1.5
  # A right press in the top rows of timer 1's button pops the menu at the mouse.
  xdotool mousemove $((L + 17)) 208 click 3
  out=$(probe menurect 5000) || { fail "no pop-up menu"; stop_app; return; }
  menu=$(kv menu "$out")
  IFS=, read -r ml mt mr mb <<<"$menu"
  # Nine items of one height: the show-zero item, "1 Timer" .. "7 Timer", the quit item.
  local t_switch
  t_switch=$(now_ms)
  click $(((ml + mr) / 2)) $((mt + (mb - mt) * 15 / 18))  # the middle of item 8 of 9
  wait_exit || { probe close TForm7 5000 >/dev/null; return; }
  pass "the 3-timer process ended with code 0"
  if ! probe wait TForm7 15000 >/dev/null; then
    fail "no 7-timer window after the switch"
    return
  fi
  local t_shown
  t_shown=$(now_ms)
  out=$(probe info TForm7)
  check "the new window is TForm7" [ "$(kv class "$out")" = TForm7 ]
  check "it is another process ($(kv pid "$(probe pid TForm7)") after $old_pid)" \
    [ "$(kv pid "$(probe pid TForm7)")" != "$old_pid" ]
  check "no 3-timer window is left" no_window_of TForm3
  check "its left keeps the right edge on a $W-pixel screen: $want_left" \
    [ "$(kv client "$out")" = "$want_left,200,246,52" ]
  check "the file names 7 timers" [ "$(ini_get TimerNum)" = 7 ]
  check "the switch wrote the new left" [ "$(ini_get Left)" = "$want_left" ]
  sleep 2.5
  local t_close
  t_close=$(now_ms)
  probe close TForm7 15000 >/dev/null || fail "the 7-timer window did not close"
  # Ticks counted: in the old process up to the switch, in the new one from
  # its start (before it showed) to the close; the resume adds one second
  # back, or none when a second passed in between. The start of the new
  # process counts no ticks.
  local old_min new_min all_max new_max tmp1 tmp2 tmp5
  old_min=$(((t_switch - t_click) / 1000 - 1))
  new_min=$(((t_close - t_shown) / 1000 - 1))
  [ "$old_min" -lt 0 ] && old_min=0
  [ "$new_min" -lt 0 ] && new_min=0
  all_max=$(((t_close - t_click) / 1000 + 1))
  new_max=$(((t_close - t_switch) / 1000 + 1))
  tmp1=$(ini_get tmpTime01) tmp2=$(ini_get tmpTime02) tmp5=$(ini_get tmpTime05)
  check "timer 1 went on in the new window: tmpTime01=$tmp1" \
    between "$tmp1" $((7200 - all_max)) $((7200 + 1 - old_min - new_min))
  check "timer 2 went on in the new window: tmpTime02=$tmp2" \
    between "$tmp2" $((500 - all_max)) $((500 + 1 - old_min - new_min))
  check "timer 5, above the old count, was kept and runs now: tmpTime05=$tmp5" \
    between "$tmp5" $((400 - new_max)) $((400 + 1 - new_min))
  check "no sound was played" [ ! -s "$dir/home/captured.wav" ]
}

# The end of the session, sent by another process: the window saves and the
# program ends its message loop and exits with code 0.
session_end() {
  scenario session-end
  start_app TForm3 || return
  local t_click out
  t_click=$(now_ms)
  click 37 45
  sleep 1.5
  out=$(probe endsession TForm3)
  check "WM_ENDSESSION was handled" [ "$(kv sent "$out")" = 1 ]
  wait_exit || return
  pass "the program ended with code 0"
  local tmp d
  tmp=$(ini_get tmpTime01)
  d=$(($(mtime_ms "$dir/Kelmo.ini") - t_click))
  check "the session end saved the running timer: tmpTime01=$tmp after $d ms" \
    between "$tmp" $((7200 - d / 1000 - 1)) $((7200 - (d - 400) / 1000))
  check "StopDTime was saved" [ -n "$(ini_get StopDTime)" ]
}

first_start
switch_count
session_end
settings_dialog
timer_num 7 TForm7 246
timer_num abc TForm3 110
timer_num 0 TForm3 110
timer_num 8 TForm3 110
timer_num -1 TForm3 110
click_starts
click_stops
shortcut_elsewhere
alarm_builtin
alarm_file
close_button
drag_strip
resume
unwritable

e2e_end
