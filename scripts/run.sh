#!/usr/bin/env bash
# Builds Kelmo and starts it under Wine with the Japanese code page. Without a
# display it runs under Xvfb for a few seconds and saves a screenshot.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/setup.sh"
kz_install
kz_configure_build
run_dir="$KZ_BUILD/run"
mkdir -p "$run_dir"
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  kz_init_prefix
  cp "$KZ_BUILD/kelmo/Kelmo.exe" "$run_dir/"
  cd "$run_dir" && exec "${KZ_WINE_RUN[@]}" Kelmo.exe
fi
kz_start_display
trap kz_stop_display EXIT
kz_init_prefix
kz_start_kelmo "$run_dir"
kz_wait_window "Ombrel" 150 >/dev/null || { echo "Kelmo did not open its window" >&2; exit 1; }
sleep 2
import -window root -crop 400x120+0+0 +repage "$run_dir/kelmo.png"
kill "$KZ_APP_PID" 2>/dev/null || true
echo "Kelmo ran under Xvfb; screenshot: $run_dir/kelmo.png (settings: $run_dir/Kelmo.ini)"
