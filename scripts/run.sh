#!/usr/bin/env bash
# bash scripts/run.sh [kelmo|zanquet]
# Builds the programs and starts one (Kelmo by default) under Wine with the
# Japanese code page. Without a display it runs under Xvfb for a few seconds
# and saves a screenshot.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
app=${1:-kelmo}
case "$app" in
  kelmo) exe=Kelmo.exe name=Kelmo ;;
  zanquet) exe=Zanquet.exe name=Zanquet ;;
  *) echo "usage: $0 [kelmo|zanquet]" >&2; exit 2 ;;
esac
source "$here/scripts/setup.sh"
kz_install
kz_configure_build
run_dir="$KZ_BUILD/run"
mkdir -p "$run_dir"
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  kz_init_prefix
  cp "$KZ_BUILD/$app/$exe" "$run_dir/"
  cd "$run_dir" && exec "${KZ_WINE_RUN[@]}" "$exe"
fi
kz_start_display
trap kz_stop_display EXIT
kz_init_prefix
kz_start_app "$app" "$run_dir"
kz_wait_window "Ombrel" 150 >/dev/null || { echo "$name did not open its window" >&2; exit 1; }
sleep 2
import -window root -crop 400x120+0+0 +repage "$run_dir/$app.png"
kill "$KZ_APP_PID" 2>/dev/null || true
echo "$name ran under Xvfb; screenshot: $run_dir/$app.png (settings: $run_dir/$name.ini)"
