#!/usr/bin/env bash
# Screenshots from the real programs and their form data, in
# build/<arch>/screenshots/: the countdown window for every timer count,
# stopped and running, its settings dialog, the stopwatch stopped, running
# and paused, the test form of the formatted edits and the demonstration form of the other
# own controls.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/setup.sh"
kz_install
kz_configure_build
kz_start_display
trap kz_stop_display EXIT
kz_init_prefix
out="$KZ_BUILD/screenshots"
mkdir -p "$out"
for n in ${KZ_COUNTS:-1 2 3 4 5 6 7}; do
  for look in stopped running; do
    dir=$(mktemp -d)
    {
      echo "[Form]"
      echo "TimerNum=$n"
      if [ "$look" = running ]; then
        for k in 1 2 3 4 5 6 7; do echo "tmpTime0$k=$((k * 97))"; done
        echo "StopDTime=$(kz_now_text)"
      fi
    } > "$dir/Kelmo.ini"
    kz_start_kelmo "$dir"
    kz_wait_window "Ombrel" 150 >/dev/null || { echo "no window for $n timers" >&2; exit 1; }
    sleep 1.5
    width=$((34 * n + 8))
    import -window root -crop "${width}x52+20+20" +repage "$out/kelmo-$n-$look.png"
    convert "$out/kelmo-$n-$look.png" -scale 400% "$out/kelmo-$n-$look-x4.png"
    kill "$KZ_APP_PID" 2>/dev/null || true
    wait "$KZ_APP_PID" 2>/dev/null || true
    rm -rf "$dir"
  done
done
# The timer settings dialog, opened the way a user opens it: a right click on
# the lower part of timer 1's button.
dir=$(mktemp -d)
printf '[Form]\nTimerNum=3\nTop=300\nLeft=300\n' > "$dir/Kelmo.ini"
kz_start_kelmo "$dir"
kz_wait_window "Ombrel" 150 >/dev/null || { echo "no window for the dialog" >&2; exit 1; }
sleep 1
xdotool mousemove 317 325 click 3
kz_wait_window "1 設定" 100 >/dev/null || { echo "the settings dialog did not open" >&2; exit 1; }
sleep 1
import -window root -crop 420x300+280+250 +repage "$out/kelmo-settings-dialog.png"
kill "$KZ_APP_PID" 2>/dev/null || true
wait "$KZ_APP_PID" 2>/dev/null || true
rm -rf "$dir"
# The stopwatch: stopped, running a few seconds in, and paused with its menu
# open over the window (the menu shows the time to the millisecond).
shot_zanquet() {
  local look=$1 dir
  dir=$(mktemp -d)
  printf '[Form]\r\nTop=20\r\nLeft=20\r\n' > "$dir/Zanquet.ini"
  kz_start_app zanquet "$dir"
  kz_wait_window "Ombrel" 150 >/dev/null || { echo "no stopwatch window" >&2; exit 1; }
  sleep 1
  if [ "$look" != stopped ]; then
    xdotool mousemove 38 42 click 1  # a left click on the button starts it
    sleep 3.6
  fi
  if [ "$look" = paused ]; then
    xdotool mousemove 38 42 click 1  # and a second one pauses it
    sleep 0.5
    xdotool mousemove 38 32 click 3  # the button's top rows open the menu
    sleep 1
    import -window root -crop 400x200+0+0 +repage "$out/zanquet-paused-menu.png"
    xdotool key Escape
  fi
  xdotool mousemove 700 700
  sleep 0.5
  import -window root -crop 42x52+20+20 +repage "$out/zanquet-$look.png"
  convert "$out/zanquet-$look.png" -scale 400% "$out/zanquet-$look-x4.png"
  kill "$KZ_APP_PID" 2>/dev/null || true
  wait "$KZ_APP_PID" 2>/dev/null || true
  rm -rf "$dir"
}
for look in stopped running paused; do shot_zanquet "$look"; done
# The test form of the formatted edits: one edit of every kind, as a user sees it.
"${KZ_WINE_RUN[@]}" "$KZ_BUILD/tests/fmtedit_demo.exe" >/dev/null 2>&1 &
demo_pid=$!
id=$(kz_wait_window "Fmtedit" 150) || { echo "no window of the edits' test form" >&2; exit 1; }
sleep 1
import -window "$id" "$out/fmtedit-form.png"
convert "$out/fmtedit-form.png" -scale 200% "$out/fmtedit-form-x2.png"
kill "$demo_pid" 2>/dev/null || true
wait "$demo_pid" 2>/dev/null || true
# The demonstration form of the other own controls: at rest, with the mouse
# over the first transparent button (hot), and with that button held down.
kz_start_owndemo() {
  local dir=$1
  cp "$KZ_BUILD/tests/owndemo.exe" "$dir/"
  (cd "$dir" && exec "${KZ_WINE_RUN[@]}" owndemo.exe) >/dev/null 2>&1 &
  KZ_APP_PID=$!
}
dir=$(mktemp -d)
xdotool mousemove 1000 900
kz_start_owndemo "$dir"
kz_wait_window "own controls" 150 >/dev/null || { echo "no window for the demonstration form" >&2; exit 1; }
sleep 1.5
shot() {
  import -window root -crop 420x200+60+60 +repage "$out/owncontrols-$1.png"
  convert "$out/owncontrols-$1.png" -scale 200% "$out/owncontrols-$1-x2.png"
}
shot rest
xdotool mousemove 140 91
sleep 0.8
shot hot
xdotool mousedown 1
sleep 0.8
shot pressed
xdotool mouseup 1
xdotool mousemove 1000 900
kill "$KZ_APP_PID" 2>/dev/null || true
wait "$KZ_APP_PID" 2>/dev/null || true
rm -rf "$dir"
echo "screenshots in $out"
