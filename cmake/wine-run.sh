#!/usr/bin/env bash
# wine-run.sh PREFIX ARCH PROGRAM [ARGS...]
# Runs a Windows program under Wine with the project's own prefix (inside the
# build tree, never in $HOME), code page 932 and Wine's chatter off. ARCH is
# i686 (32-bit Wine) or x86_64 (64-bit Wine).
#
# A run that is ended from outside (CTest's timeout kills this script and its
# children) leaves none of the processes its program started: Wine starts
# every further process of a program as a child of init, out of reach of a
# kill of this script's process tree. Each run marks its processes with a tag
# of its own in their environment, which Wine hands on to every process a
# program starts; a watcher outside this tree ends the tagged ones once this
# script is gone without having finished. The prefix's shared services (the
# server and the programs it starts on demand for every run: services,
# devices, plug and play, RPC, the desktop) are left running: the test
# command keeps them up for the whole run and stops the server at its end. A
# run that ends by itself leaves what its program started on purpose (a
# program that starts itself anew and exits, as Kelmo does).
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
# Wine's loader sits at a fixed address, with no preloader in Debian's
# package to keep the top of the low 2 GB free, and the kernel puts the C
# heap (brk) at a random place above it. Where that lands on 0x7ffe0000,
# the page Wine must map there for the system's shared data, the process
# ends at once with exit code 1 and nothing printed ("failed to map the
# shared user data"): seen in about 1 of 1,900 starts here, 0 of 7,500 with
# randomisation off. So a run's program starts with the address space laid
# out as linked (setarch -R), a setting every process it starts inherits;
# setarch execs, so the process id is Wine's own.
WINE_START=(setarch "$(uname -m)" -R "$WINE")
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  "${WINE_START[@]}" wineboot -i >/dev/null 2>&1 || true
  wineserver -w 2>/dev/null || true
fi

# Ends every process tagged $1 but the prefix's shared services, until none is left.
kz_end_tagged() {
  local tag=$1 round f cmd found
  for round in 1 2 3 4 5; do
    found=
    for f in $(grep -lzxF "KZ_RUN_TAG=$tag" /proc/[0-9]*/environ 2>/dev/null); do
      cmd=$(tr '\0' ' ' 2>/dev/null <"${f%/environ}/cmdline")
      case "${cmd,,}" in
        *wineserver* | *'\services.exe'* | *'\winedevice.exe'* | *'\plugplay.exe'* | *'\svchost.exe'* | \
          *'\rpcss.exe'* | *'\explorer.exe'* | *'\wineboot.exe'*) continue ;;
      esac
      f=${f#/proc/}
      kill -KILL "${f%/environ}" 2>/dev/null && found=1
    done
    [ -z "$found" ] && return 0
    sleep 0.2
  done
}

# The tag begins with this script's id, by which the footprint bench finds the
# program of the run it started.
kz_tag=$$.$(date +%s%N)
kz_done=$(mktemp -d "${TMPDIR:-/tmp}/kz-run.XXXXXX")
# The watcher leaves this process tree (setsid -f), so a kill of the tree
# does not reach it; it polls, as a killed script can signal nothing.
setsid -f bash -c "$(declare -f kz_end_tagged)"'
  while kill -0 "$1" 2>/dev/null; do sleep 0.5; done
  [ -e "$3/finished" ] || kz_end_tagged "$2"
  rm -rf "$3"' kz-run-watch "$$" "$kz_tag" "$kz_done" </dev/null >/dev/null 2>&1
# In the background, so that a stop request is heard at once: it ends the
# program and what it started, then this script, as its caller expects of a
# kill. Standard input stays the program's.
KZ_RUN_TAG=$kz_tag "${WINE_START[@]}" "$@" <&0 &
kz_child=$!
for sig in TERM INT HUP; do
  trap 'exec 2>/dev/null; kz_end_tagged "$kz_tag"; touch "$kz_done/finished"; exit $((128 + $(kill -l '$sig')))' $sig
done
wait "$kz_child"
rc=$?
touch "$kz_done/finished"
exit $rc
