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

e2e_begin

# Client points of the window (it stands at Left/Top of the ini, (20, 20) by default).
X0=20 Y0=20
at() { xdotool mousemove $((X0 + $1)) $((Y0 + $2)); }
press() { at "$1" "$2"; stamped xdotool click "${3:-1}"; }
dial() { press 18 22 "${1:-1}"; }        # the button's dial: RBtn1 (17, 20)
top_rows() { press 18 12 3; }            # RBtn1 (17, 10): the menu
lower_part() { press 18 30 3; }          # RBtn1 (17, 28): reset
# The keys reach the program through the focused window (X delivers them to
# it; the program's poll reads the system's key state).
x_focus_is() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
focus_window() {
  local w
  w=$(xdotool search --name Ombrel | head -1)
  xdotool windowfocus "$w"
  wait_for "$SHOW_MS" x_focus_is "$w" || fail "the window did not get the focus"
}
# End, between k0 and k1. The program acts at its next poll (100 ms).
end_key() { stamped xdotool key End; }
POLL=100
# A label that has not changed for STILL stands still: a running watch
# ticks each second, each tick up to LATE late on a loaded machine.
STILL=$((1000 + LATE))

# The label's text for N seconds at the size its length gives (font height
# -12, -9 from 1 hour on, -8 from 100 hours on), as the probe takes it.
zq_text() {
  local n=$1 h=$(($1 / 3600)) m=$(($1 / 60 % 60)) s=$(($1 % 60))
  if [ "$h" -gt 99 ]; then printf '%d:%02d:%02d@-8\n' "$h" "$m" "$s"
  elif [ "$h" -gt 0 ]; then printf '%d:%02d:%02d@-9\n' "$h" "$m" "$s"
  elif [ "$m" -gt 0 ]; then printf '%d:%02d@-12\n' "$m" "$s"
  else printf '%d@-12\n' "$s"; fi
}
texts() { local n; for n in $(seq "$1" "$2"); do zq_text "$n"; done; }
# A watch of a running count knows its texts for SPAN seconds past where the
# count should stand: a probe that comes up late (a Wine process's start took
# up to 20 s at a load of 80 on 8 cores) still reads a count it knows.
SPAN=300
# check_label_shows WHAT TEXT: the label comes to show TEXT within 10 s (the
# first paint can follow the window's show by seconds on a loaded machine);
# for a label that stands, so a late read sees it as well. The program sets
# the label before its window shows, so no other text comes first: a read
# before it may show none of the texts (not painted yet), never another.
check_label_shows() {
  local what=$1 text=$2 other
  watch_label 10000 "=$text" $(texts 0 5) "$(zq_text "$(secs_of "$text")")"
  other=$(shown_reads | awk -v t="$text" '$2 != t { print $2 }')
  if watch_met && [ -z "$other" ]; then pass "$what"; else fail "$what (saw: $(shown_series))"; fi
}
# watch_label MS STOP TEXT...: the label read for up to MS (see watch).
watch_label() { local ms=$1 stop=$2; shift 2; watch TFormT1 "$ms" "$stop" label 1,38,36,12 "$@"; }
# wait_look FILE: waits (up to LATE after the poll) for the button's look; sets look_t1.
wait_look() {
  watch TFormT1 $((POLL + LATE + 1000)) "=$1" image 1,2 "$assets/swbtn_off.bmp" "$assets/swbtn_on.bmp"
  watch_met && first_seen "$1" && look_t1=$seen_t1
}
# one_of VALUE CHOICE...
one_of() { local v=$1 c; shift; for c; do [ "$v" = "$c" ] && return 0; done; return 1; }

# menu TEXT...: opens nothing; reads the open menu. Sets menu_out.
read_menu() { menu_out=$(probe menu "$SHOW_MS" "$@"); }
close_menu() { xdotool key Escape; wait_gone '#32768' || fail "Escape did not close the menu"; }

# check_reached WHAT TARGET DEADLINE: reached_by, checked. Every watch of a
# count here counts the label's seconds, in s or m:ss alike (the restart's
# run times too): one count each 1000 ms.
check_reached() {
  if reached_by "$2" "$3" 1000; then pass "$1 ($reached_how)"; else fail "$1 ($reached_how)"; fi
}

# counts_from BASE FROM TARGET WHAT: the label counts on from BASE, started
# no earlier than FROM: it is never below BASE nor ahead of the clock since
# FROM, and it reaches TARGET by TARGET - BASE seconds after the moment the
# start was seen (started_t1) plus LATE, or a later count by a later read
# (see reached_by). Every count from 0 is a text the watch knows, so a count
# below BASE is seen as such, and the texts go on for SPAN past TARGET.
counts_from() {
  local base=$1 from=$2 target=$3 what=$4 deadline
  deadline=$((started_t1 + (target - base) * 1000 + LATE))
  watch_label "@$deadline" ">=$(zq_text "$target" | cut -d@ -f1)" $(texts 0 $((target + SPAN)))
  check_counts "$what: counts from $base, never ahead of the clock" "$base" "$base" "$from"
  check_reached "  and reaches $(zq_text "$target" | cut -d@ -f1) in time" "$target" "$deadline"
}

# A pause keeps the watch's milliseconds, and the label shows its whole
# seconds: a watch that stands at p has run up to 999 ms more than p, so the
# clock bound of its counts after a resume is taken from that much before
# the key that resumed it.
PAUSED_PART_MS=999

# paused_at WHAT: after a pause key (k0) on a watch started from 0 between
# start_k0 and started_t1, the label comes to stand still: unchanged for
# STILL (see there), within the poll, LATE, a tick already under way and
# STILL of the probe's start, plus a second. It stands at the whole seconds
# between the start and the pause: no less than from the start's last
# possible moment to the key, and never ahead of the clock since the start's
# first possible moment. Sets paused.
paused_at() {
  local what=$1 lo=$(((k0 - started_t1) / 1000))
  watch_label $((POLL + LATE + 1000 + STILL + 1000)) "still:$STILL" $(texts 0 "$SPAN")
  paused=$(secs_of "$(last_shown)")
  check "$what: the label stands still at $paused s (saw: $(shown_series))" watch_met
  check_counts "  at no less than $lo s, never ahead of the clock" "$lo" 0 "$start_k0"
}

# ---- scenarios ----------------------------------------------------------------------------

first_start() {
  scenario first-start
  start_app TFormT1 || return
  local out
  out=$(probe info TFormT1 18,22 38,3 18,40)
  check_window "$out" TFormT1 20 20 42 52
  check "the button's dial (18, 22) and the close button (38, 3) are in the region" \
    [ "$(kv pt_18_22 "$out")$(kv pt_38_3 "$out")" = 11 ]
  check_label_shows "the label shows 0" 0
  check "the button shows the stopped look" wait_look swbtn_off.bmp
  check "reading the settings wrote nothing" [ ! -e "$(ini_file)" ]
  top_rows
  read_menu "Endスタート・ポーズ・リスタート Homeストップ・リセット" "End スタート・ポーズ・リスタート Homeリセット" \
    "End スタート・ストップ・リセット" "0秒" "終了"
  check "a right press on the button's top rows opens the menu" [ "$(kv found "$menu_out")" = 1 ]
  check "the menu shows every item" [ "$(kv shown_0 "$menu_out")$(kv shown_1 "$menu_out")$(kv shown_2 "$menu_out")$(kv shown_3 "$menu_out")$(kv shown_4 "$menu_out")" = 11111 ]
  check "only the first mode is checked" [ "$(kv mark_0 "$menu_out")$(kv mark_1 "$menu_out")$(kv mark_2 "$menu_out")" = 100 ]
  close_menu
  close_app TFormT1 || return
  check_saved_at_once
  check "  and played no closing sound" [ ! -s "$dir/home/captured.wav" ]
  check "the file holds the seven keys in their order" cmp -s "$(ini_file)" \
    <(printf '[Form]\r\nTop=20\r\nLeft=20\r\nmySC01=0\r\nIsrun=0\r\nIspose=0\r\nStartTime01=1899/12/30\r\nMyTime01=1899/12/30\r\n')
}

# started WHAT: the running look was seen after the key or click (k0);
# sets start_k0 and started_t1, the bounds of the start.
started() {
  start_k0=$k0
  if wait_look swbtn_on.bmp; then
    started_t1=$look_t1
    pass "$1: the running look, seen $((started_t1 - start_k0)) ms after the key"
    return 0
  fi
  fail "$1: no running look within $((POLL + LATE + 1000)) ms"
  return 1
}

keys_mode0() {
  scenario keys-mode0
  start_app TFormT1 || return
  focus_window
  end_key
  started "End started the watch" || { stop_app; return; }
  counts_from 0 "$start_k0" 2 "  the label"
  end_key
  paused_at "a second End paused it"
  local p=$paused
  top_rows
  read_menu "$p."
  check "  the menu shows the paused time $p.<ms>" [ "$(kv shown_0 "$menu_out")" = 1 ]
  close_menu
  focus_window
  end_key
  # Resumed at the next poll after the key: it shows the paused seconds and
  # counts on from them by its ticks.
  started_t1=$((k1 + POLL))
  counts_from "$p" $((k0 - PAUSED_PART_MS)) $((p + 1)) "a third End resumed it"
  # End and Home held together over a few polls, Home let go first: End acts
  # at each poll (pause, resume, ...), Home's reset never comes.
  local r0=$k0
  xdotool keydown End keydown Home
  sleep 0.35
  xdotool keyup Home
  sleep 0.05
  xdotool keyup End
  watch_label 1500 - $(texts 0 $((p + SPAN)))
  check_counts "End and Home down together: Home did not reset it" $((p + 1)) "$p" $((r0 - PAUSED_PART_MS))
  stamped xdotool key Home
  watch_label $((POLL + LATE)) =0 $(texts 0 $((p + SPAN)))
  check "Home in mode 0 resets to 0 (saw: $(shown_series))" watch_met
  check "the reset shows the stopped look" wait_look swbtn_off.bmp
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
  wait_gone '#32768' || fail "the click on the item did not close the menu"
  focus_window
  end_key
  started "mode 2, End 1: started" || { stop_app; return; }
  counts_from 0 "$start_k0" 1 "  the label"
  end_key
  paused_at "End 2: paused"
  local p=$paused
  end_key
  watch_label $((POLL + LATE)) =0 $(texts 0 $((p + SPAN)))
  check "End 3: reset to 0 (saw: $(shown_series))" watch_met
  check "  with the stopped look" wait_look swbtn_off.bmp
  end_key
  started "End 4: started again" || { stop_app; return; }
  counts_from 0 "$start_k0" 1 "  from 0"
  close_app TFormT1 || return
  check "the mode and the running watch are saved" [ "$(ini_get mySC01),$(ini_get Isrun),$(ini_get Ispose)" = 2,1,0 ]
}

mouse() {
  scenario mouse
  start_app TFormT1 || return
  dial
  started "a left click on the button starts the watch" || { stop_app; return; }
  counts_from 0 "$start_k0" 1 "  the label"
  dial
  paused_at "a second left click pauses it"
  lower_part
  watch_label "$LATE" =0 $(texts 0 "$SPAN")
  check "a right click on the lower part resets it (saw: $(shown_series))" watch_met
  check "  with the stopped look" wait_look swbtn_off.bmp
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
  check "the drag moved the window by (60, 40)" wait_client TFormT1 "360,240,42,52"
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
  # Saved running at 5 s, started 60 s ago: the run time at the program's
  # clock read f is (f - start) + 5 s, shown in whole seconds, and it counts
  # on from there by its ticks; so at any moment t it shows no more than
  # (t - start) + 5 s, and no less than (w0 - start) + 5 s, w0 being the
  # moment before the program was started.
  local start w0
  start=$(($(now_ms) / 1000 - 60))
  w0=$(now_ms)
  restart restart-running Isrun=1 Ispose=0 "StartTime01=$(probe timetext $start)" "MyTime01=1899/12/30 0:00:05" || return
  local lo=$(((w0 - start * 1000) / 1000 + 5)) first next
  # The first paint that shows a count (within 10 s of the window's show):
  # a run time, never the 0 of a watch that forgot it.
  watch_label 10000 ">=1:00" $(texts 0 0) $(texts 60 $((60 + 2 * SPAN)))
  check_counts "it shows its run time at once, at least $(zq_text $lo | cut -d@ -f1)" "$lo" 5 $((start * 1000))
  first=$(last_shown)
  first_seen "$first" || { fail "the label shows none of the run times"; close_app TFormT1; return; }
  start_k0=$w0
  check "  with the running look" wait_look swbtn_on.bmp
  # Its ticks began before the window showed, so the second tick after the
  # first read is due within 2 s of it.
  local target=$(($(secs_of "$first") + 2)) deadline=$((seen_t1 + 2000 + LATE))
  next=$(zq_text "$target" | cut -d@ -f1)
  watch_label "@$deadline" ">=$next" $(texts 60 $((60 + 2 * SPAN)))
  check_counts "  and counts on, never ahead of the clock" "$(secs_of "$first")" 5 $((start * 1000))
  check_reached "  to $next in time" "$target" "$deadline"
  close_app TFormT1
}

restart_paused() {
  restart restart-paused Isrun=1 Ispose=1 "MyTime01=1899/12/30 0:01:07" || return
  check_label_shows "paused at 1 min 7 s, it shows 1:07" 1:07
  check "  with the stopped look" wait_look swbtn_off.bmp
  # A quiet moment of STILL: a running watch would tick within it, and its
  # count, once moved on, never comes back to 1:07. So two captures STILL
  # apart that both show 1:07 prove no tick; a capture lies somewhere inside
  # its read, so they are STILL apart when the start of the later read is
  # STILL after the end of the first. A probe held up after its first read
  # may end its watch before that: it watches again, for up to SHOW_MS.
  local q0= qt=0 saw= quiet=1 until=$(($(now_ms) + SHOW_MS)) l
  while :; do
    watch_label $((STILL + 200)) - $(texts 60 80)
    saw+="$(shown_series)"
    [ "$(shown_series)" = "1:07 " ] || { quiet=0; break; }
    l=$(grep -m1 '^read=' <<<"$watch_out")
    l=${l#read=*,}
    [ -n "$q0" ] || q0=${l%%,*}
    l=$(kv last "$watch_out")
    qt=$((${l%%,*} - q0))
    [ "$qt" -lt "$STILL" ] && [ "$(now_ms)" -lt "$until" ] || break
  done
  check "  and no tick in $STILL ms (saw: $saw over $qt ms)" [ "$quiet" = 1 -a "$qt" -ge "$STILL" ]
  top_rows
  read_menu "1 分 7.000 秒 "
  check "  the menu shows 1 分 7.000 秒" [ "$(kv shown_0 "$menu_out")" = 1 ]
  close_menu
  close_app TFormT1
}

restart_days() {
  restart restart-days Isrun=1 Ispose=1 "MyTime01=1899/12/31 1:10:00" || return
  check_label_shows "paused at 25 h 10 min, it shows 25:10:00" 25:10:00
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
  started "the watch runs" || { stop_app; return; }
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
  started "the watch runs" || { stop_app; return; }
  local out saved
  out=$(probe endsession TFormT1)
  check "the window agrees to the session's end" [ "$(kv query "$out")" = 1 ]
  check_saved_in_endsession "$out"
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
  out=$(probe errorbox "$SHOW_MS")
  check "the failed save shows the error box with the path" box_text_is "$(kv text "$out")" "$want"
  # A quiet moment of 0.5 s: a window that the failed close still took down
  # would be gone within a few milliseconds of the box.
  sleep 0.5
  check "the window stays open after the box is dismissed" probe exists TFormT1
  rmdir "$(ini_file)"
  close_app TFormT1 || return
  check "a later close saved" [ "$(ini_get Left)" = 20 ]
}

run_scenarios first_start keys_mode0 mode2_by_menu mouse drag_strip restart_running restart_paused restart_days close_button session_end unwritable
e2e_end
