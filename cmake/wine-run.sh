#!/usr/bin/env bash
# wine-run.sh PREFIX ARCH PROGRAM [ARGS...]
# Runs a Windows program under Wine with the project's own prefix (inside the
# build tree, never in $HOME), code page 932 and Wine's chatter off. ARCH is
# i686 (32-bit Wine) or x86_64 (64-bit Wine).
set -u
export WINEPREFIX=$1 ARCH=$2
shift 2
export WINEDEBUG=${WINEDEBUG:--all}
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
# No Mono or Gecko prompts, no desktop menu entries.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml=;winemenubuilder.exe=d"}
if [ "$ARCH" = x86_64 ]; then
  export WINEARCH=win64 WINELOADER=/usr/lib/wine/wine64
  WINE=/usr/lib/wine/wine64
else
  export WINEARCH=win32
  WINE=wine
fi
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  "$WINE" wineboot -i >/dev/null 2>&1 || true
  wineserver -w 2>/dev/null || true
fi
exec "$WINE" "$@"
