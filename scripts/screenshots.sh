#!/usr/bin/env bash
# Screenshots of the countdown window for every timer count, stopped and
# running, from the real program and its form data: build/<arch>/screenshots/.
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
