#!/usr/bin/env bash
# zanquet_e2e.sh ZANQUET_EXE WINPROBE_EXE ASSETS_DIR SCRATCH WINE_RUN...
#
# The real Zanquet.exe under Wine on the test command's X display, driven by
# real mouse and keys. What the window shows is read off the screen: the label
# and the menu's texts are drawn again in their fonts and looked for, the
# button's look is compared with its bitmaps from ASSETS_DIR.
set -u
if [ $# -lt 5 ]; then
  echo "usage: $0 ZANQUET_EXE WINPROBE_EXE ASSETS_DIR SCRATCH WINE_RUN..." >&2
  exit 2
fi
app=Zanquet app_exe=$1 probe_exe=$2 assets=$3 scratch=$4
shift 4
wine_run=("$@")
source "$(dirname "$0")/e2e_lib.sh"

e2e_begin 280

# Client points of the window (it stands at Left/Top of the ini, (20, 20) by default).
X0=20 Y0=20
at() { xdotool mousemove $((X0 + $1)) $((Y0 + $2)); }
press() { at "$1" "$2"; xdotool click "${3:-1}"; }
dial() { press 18 22 "${1:-1}"; }        # the button's dial: RBtn1 (17, 20)
top_rows() { press 18 12 3; }            # RBtn1 (17, 10): the menu
lower_part() { press 18 30 3; }          # RBtn1 (17, 28): reset
# The keys reach the program through the focused window (X delivers them to
# it; the program's poll reads the system's key state).
focus_window() { xdotool windowfocus "$(xdotool search --name Ombrel | head -1)"; sleep 0.3; }
end_key() { xdotool key End; sleep 0.25; }

# label TEXT...: the first of the texts the label shows, at the size its
# length gives (font height -12, -9 from 1 hour on, -8 from 100 hours on).
label() {
  local h=-12
  case "$1" in *:*:*) h=-9 ;; esac
  case "$1" in [1-9][0-9][0-9]*:*:*) h=-8 ;; esac
  kv label "$(probe label TFormT1 1,38,36,12 "$h" "$@")"
}
look() { kv image "$(probe image TFormT1 1,2 "$assets/swbtn_off.bmp" "$assets/swbtn_on.bmp")"; }
label_is() { [ "$(label "$1")" = "$1" ]; }
# one_of VALUE CHOICE...
one_of() { local v=$1 c; shift; for c; do [ "$v" = "$c" ] && return 0; done; return 1; }
seconds_shown() { label $(seq 0 30); }

# menu TEXT...: opens nothing; reads the open menu. Sets menu_out.
read_menu() { menu_out=$(probe menu 5000 "$@"); }
close_menu() { xdotool key Escape; sleep 0.3; }

# ---- scenarios ----------------------------------------------------------------------------

first_start() {
  scenario first-start
  start_app TFormT1 || return
  local out
  out=$(probe info TFormT1 18,22 38,3 18,40)
  check_window "$out" TFormT1 20 20 42 52
  check "the button's dial (18, 22) and the close button (38, 3) are in the region" \
    [ "$(kv pt_18_22 "$out")$(kv pt_38_3 "$out")" = 11 ]
  check "the label shows 0" label_is 0
  check "the button shows the stopped look" [ "$(look)" = swbtn_off.bmp ]
  check "reading the settings wrote nothing" [ ! -e "$(ini_file)" ]
  top_rows
  read_menu "Endスタート・ポーズ・リスタート Homeストップ・リセット" "End スタート・ポーズ・リスタート Homeリセット" \
    "End スタート・ストップ・リセット" "0秒" "終了"
  check "a right press on the button's top rows opens the menu" [ "$(kv found "$menu_out")" = 1 ]
  check "the menu shows every item" [ "$(kv shown_0 "$menu_out")$(kv shown_1 "$menu_out")$(kv shown_2 "$menu_out")$(kv shown_3 "$menu_out")$(kv shown_4 "$menu_out")" = 11111 ]
  check "only the first mode is checked" [ "$(kv mark_0 "$menu_out")$(kv mark_1 "$menu_out")$(kv mark_2 "$menu_out")" = 100 ]
  close_menu
  close_app TFormT1 || return
  local saved=$(($(mtime_ms "$(ini_file)") - close_post_ms))
  check "WM_CLOSE saved at once ($saved ms after the message)" between "$saved" -20 1000
  check "the file holds the seven keys in their order" cmp -s "$(ini_file)" \
    <(printf '[Form]\r\nTop=20\r\nLeft=20\r\nmySC01=0\r\nIsrun=0\r\nIspose=0\r\nStartTime01=1899/12/30\r\nMyTime01=1899/12/30\r\n')
}

keys_mode0() {
  scenario keys-mode0
  start_app TFormT1 || return
  focus_window
  end_key
  sleep 2.1
  local s
  s=$(seconds_shown)
  check "End started the watch: the label counts ($s after 2.35 s)" between "$s" 2 3
  check "the button shows the running look" [ "$(look)" = swbtn_on.bmp ]
  end_key
  local p
  p=$(seconds_shown)
  check "a second End paused it at $p s" between "$p" "$s" $((s + 2))
  sleep 1.5
  check "paused, the label stands still" label_is "$p"
  top_rows
  read_menu "$p."
  close_menu
  focus_window
  end_key
  sleep 1.2
  check "a third End resumed it: $((p + 1)) a second later" label_is $((p + 1))
  # End and Home held together over a few polls, Home let go first: End acts
  # at each poll (pause, resume, ...), Home's reset never comes.
  xdotool keydown End keydown Home
  sleep 0.35
  xdotool keyup Home
  sleep 0.05
  xdotool keyup End
  sleep 0.4
  local q
  q=$(seconds_shown)
  check "End and Home down together: End acted ($q s shown), Home did not reset it" between "$q" $((p + 1)) $((p + 9))
  xdotool key Home
  sleep 0.4
  check "Home in mode 0 resets to 0" label_is 0
  check "the reset shows the stopped look" [ "$(look)" = swbtn_off.bmp ]
  close_app TFormT1 || return
  check "saved stopped" [ "$(ini_get Isrun)$(ini_get Ispose)" = 00 ]
}

mode2_by_menu() {
  scenario mode2-by-menu
  start_app TFormT1 || return
  top_rows
  read_menu "End スタート・ストップ・リセット"
  local pt
  pt=$(kv at_0 "$menu_out")
  if [ -z "$pt" ]; then
    fail "the third mode item is not in the menu"
    close_menu
    stop_app
    return
  fi
  xdotool mousemove "${pt%,*}" "${pt#*,}" click 1
  sleep 0.4
  focus_window
  end_key
  check "mode 2, End 1: started" [ "$(look)" = swbtn_on.bmp ]
  sleep 1.2
  end_key
  local p
  p=$(seconds_shown)
  check "End 2: paused at $p s" between "$p" 1 2
  sleep 1.1
  check "  and stands still" label_is "$p"
  end_key
  check "End 3: reset to 0" label_is 0
  check "  with the stopped look" [ "$(look)" = swbtn_off.bmp ]
  end_key
  sleep 1.2
  check "End 4: started again" label_is 1
  close_app TFormT1 || return
  check "the mode and the running watch are saved" [ "$(ini_get mySC01),$(ini_get Isrun),$(ini_get Ispose)" = 2,1,0 ]
}

mouse() {
  scenario mouse
  start_app TFormT1 || return
  dial
  sleep 1.2
  local s
  s=$(seconds_shown)
  check "a left click on the button starts the watch: $s after 1.2 s" between "$s" 1 2
  check "  with the running look" [ "$(look)" = swbtn_on.bmp ]
  dial
  local p
  p=$(seconds_shown)
  sleep 1.2
  check "a second left click pauses it at $p s" label_is "$p"
  lower_part
  sleep 0.3
  check "a right click on the lower part resets it" label_is 0
  check "  with the stopped look" [ "$(look)" = swbtn_off.bmp ]
  top_rows
  read_menu "終了"
  check "a right click on the top rows opens the menu" [ "$(kv shown_0 "$menu_out")" = 1 ]
  close_menu
  close_app TFormT1 || return
  check "saved stopped" [ "$(ini_get Isrun)" = 0 ]
}

drag_strip() {
  scenario drag-strip
  printf '[Form]\r\nLeft=300\r\nTop=200\r\n' >"$(ini_file)"
  start_app TFormT1 || return
  check "the window opens at Left/Top of the file" [ "$(kv client "$(probe info TFormT1)")" = "300,200,42,52" ]
  # A left press at client (20, 5), in the strip over the button, drags.
  drag_by_60_40 320 205
  check "the drag moved the window by (60, 40)" [ "$(kv client "$(probe info TFormT1)")" = "360,240,42,52" ]
  close_app TFormT1 || return
  check "the new position was saved" [ "$(ini_get Left),$(ini_get Top)" = "360,240" ]
  check "the press in the strip did not reach the button" [ "$(ini_get Isrun)" = 0 ]
}

# restart NAME LINES...: a file of the given lines, the program started.
restart() {
  scenario "$1"
  shift
  printf '%s\r\n' "[Form]" "$@" >"$(ini_file)"
  start_app TFormT1
}

restart_running() {
  # Saved running at 5 s, started 60 s ago; started at the top of a second.
  local i start
  for i in $(seq 100); do [ $(($(now_ms) % 1000)) -lt 100 ] && break; sleep 0.01; done
  start=$(($(now_ms) / 1000 - 60))
  restart restart-running Isrun=1 Ispose=0 "StartTime01=$(probe timetext $start)" "MyTime01=1899/12/30 0:00:05" || return
  local t
  t=$(label 1:04 1:05 1:06 1:07)
  check "it shows 1:05 at once (or 1:06 for a slow start): $t" one_of "$t" 1:05 1:06
  check "  with the running look" [ "$(look)" = swbtn_on.bmp ]
  sleep 2.2
  local u
  u=$(label 1:06 1:07 1:08 1:09 1:10 1:11 1:12)
  check "  and counts on: $t, then $u 2.2 s later" between "${u#1:}" $((${t#1:0} + 2)) $((${t#1:0} + 4))
  close_app TFormT1
}

restart_paused() {
  restart restart-paused Isrun=1 Ispose=1 "MyTime01=1899/12/30 0:01:07" || return
  check "paused at 1 min 7 s, it shows 1:07" label_is 1:07
  check "  with the stopped look" [ "$(look)" = swbtn_off.bmp ]
  sleep 1.5
  check "  and no tick" label_is 1:07
  top_rows
  read_menu "1 分 7.000 秒 "
  check "  the menu shows 1 分 7.000 秒" [ "$(kv shown_0 "$menu_out")" = 1 ]
  close_menu
  close_app TFormT1
}

restart_days() {
  restart restart-days Isrun=1 Ispose=1 "MyTime01=1899/12/31 1:10:00" || return
  check "paused at 25 h 10 min, it shows 25:10:00" label_is 25:10:00
  top_rows
  read_menu "25 時間 10 分 0.000 秒 "
  check "  the menu shows 25 時間 10 分 0.000 秒" [ "$(kv shown_0 "$menu_out")" = 1 ]
  close_menu
  close_app TFormT1
}

close_button() {
  scenario close-button
  start_app TFormT1 || return
  dial
  sleep 1.2
  local t_click
  t_click=$(now_ms)
  press 38 3
  wait_exit || return
  local t_save
  check_closed_after_sound "$t_click"
  check "the running watch was saved" [ "$(ini_get Isrun),$(ini_get Ispose)" = 1,0 ]
}

session_end() {
  scenario session-end
  start_app TFormT1 || return
  dial
  sleep 0.5
  local out saved
  out=$(probe endsession TFormT1)
  check "the window agrees to the session's end" [ "$(kv query "$out")" = 1 ]
  for _ in $(seq 30); do [ -e "$(ini_file)" ] && break; sleep 0.1; done
  saved=$(($(mtime_ms "$(ini_file)") - $(kv post_unix_ms "$out")))
  check "the end of the session saved at once ($saved ms)" between "$saved" -20 1000
  check "  the running watch" [ "$(ini_get Isrun),$(ini_get Ispose)" = 1,0 ]
  wait_exit && pass "then the program ends with code 0"
}

unwritable() {
  scenario unwritable
  mkdir "$(ini_file)"
  local want out
  want=$(cannot_write_hex "$(ini_file)")
  start_app TFormT1 || return
  probe close TFormT1 0 >/dev/null
  out=$(probe errorbox 15000)
  check "the failed save shows the error box with the path" box_text_is "$(kv text "$out")" "$want"
  sleep 0.5
  check "the window stays open after the box is dismissed" probe exists TFormT1
  rmdir "$(ini_file)"
  close_app TFormT1 || return
  check "a later close saved" [ "$(ini_get Left)" = 20 ]
}

first_start
keys_mode0
mode2_by_menu
mouse
drag_strip
restart_running
restart_paused
restart_days
close_button
session_end
unwritable
e2e_end
