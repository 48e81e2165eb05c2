#!/usr/bin/env bash
# Builds everything and runs every test: installs what is missing (Debian),
# configures, builds, starts one Xvfb for the whole run and stops it after.
# KZ_BUSY=N keeps N cores busy beside the tests for the whole run.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/setup.sh"

kz_install
kz_configure_build
kz_start_display
trap kz_stop_display EXIT
trap 'exit 143' TERM INT
kz_start_busy
kz_init_prefix
kz_start_desktop

cd "$KZ_BUILD"
ctest --output-on-failure -j "${KZ_JOBS:-4}" "$@"
