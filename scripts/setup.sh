# Sourced by the project's commands: package install, build and the display.
here=${here:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}

# The shipped programs are 32-bit, and the 32-bit build is compiled every
# time. What runs and is tested is the same sources built as 64-bit programs:
# many kernels run no 32-bit code (and so no 32-bit Wine), and one build that
# runs everywhere keeps every run comparable. KZ_ARCH=i686 runs the 32-bit
# build instead where the kernel can.
kz_can_run_32bit() {
  [ -x /lib/ld-linux.so.2 ] && /lib/ld-linux.so.2 --version >/dev/null 2>&1
}

kz_install() {
  local pkgs=(mingw-w64 g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix wine wine64 xvfb xdotool
              locales fonts-ipafont-gothic googletest cmake make imagemagick x11-utils)
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
    KZ_APT_UPDATED=
  fi
  [ "${KZ_ARCH:-}" = i686 ] && kz_can_run_32bit && pkgs+=(wine32:i386)
  local missing=()
  for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q ' installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
  fi
  if ! locale -a 2>/dev/null | grep -qi '^ja_JP.utf8$'; then
    sed -i 's/^# *ja_JP.UTF-8 UTF-8/ja_JP.UTF-8 UTF-8/' /etc/locale.gen
    grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' >> /etc/locale.gen
    locale-gen >/dev/null
  fi
}

kz_configure_build() {
  if [ "${KZ_ARCH:-}" = i686 ]; then
    kz_can_run_32bit || { echo "KZ_ARCH=i686: this kernel runs no 32-bit code" >&2; return 1; }
  else
    KZ_ARCH=x86_64
  fi
  KZ_BUILD=${KZ_BUILD:-$here/build/$KZ_ARCH}
  local jobs; jobs=$(nproc)
  cmake -S "$here" -B "$KZ_BUILD" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/toolchain-$KZ_ARCH-mingw.cmake" \
        -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
  cmake --build "$KZ_BUILD" -j "$jobs"
  if [ "$KZ_ARCH" != i686 ] && [ -z "${KZ_SKIP_I686:-}" ]; then
    # The shipped 32-bit programs must keep compiling even where they cannot run.
    cmake -S "$here" -B "$here/build/i686" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/toolchain-i686-mingw.cmake" -DCMAKE_BUILD_TYPE=MinSizeRel \
          -DKZ_BUILD_TESTS=OFF >/dev/null
    cmake --build "$here/build/i686" -j "$jobs"
  fi
  export KZ_ARCH KZ_BUILD
  KZ_WINE_RUN=("$here/cmake/wine-run.sh" "$KZ_BUILD/wineprefix" "$KZ_ARCH")
}

kz_start_display() {
  # Two runs may look for a free display at the same moment: Xvfb takes its
  # lock file atomically, so a run whose server exits at once tries the next.
  local n=77 i
  while :; do
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    KZ_XVFB_PID=$!
    export DISPLAY=":$n"
    for i in $(seq 100); do
      kill -0 "$KZ_XVFB_PID" 2>/dev/null || break
      xdpyinfo >/dev/null 2>&1 && return 0
      sleep 0.1
    done
    kill "$KZ_XVFB_PID" 2>/dev/null || true
    wait "$KZ_XVFB_PID" 2>/dev/null || true
    n=$((n + 1))
  done
}

# KZ_BUSY=N: N processes that keep a core each busy for the whole run, so the
# tests can be seen to hold on a loaded machine. They run at the tests' own
# priority and are stopped with the display.
kz_start_busy() {
  KZ_BUSY_PIDS=()
  local i n=${KZ_BUSY:-0}
  [ "$n" -gt 0 ] 2>/dev/null || return 0
  echo "KZ_BUSY: $n processes keep a core each busy"
  for i in $(seq "$n"); do
    # Each ends by itself should the test command die without its clean-up.
    bash -c 'while kill -0 "$1" 2>/dev/null; do :; done' busy $$ &
    KZ_BUSY_PIDS+=($!)
  done
}

kz_stop_busy() {
  local p
  for p in "${KZ_BUSY_PIDS[@]:-}"; do
    [ -n "$p" ] && kill "$p" 2>/dev/null || true
  done
}

kz_stop_display() {
  kz_stop_busy
  WINEPREFIX="$KZ_BUILD/wineprefix" wineserver -k >/dev/null 2>&1 || true
  [ -n "${KZ_XVFB_PID:-}" ] && kill "$KZ_XVFB_PID" 2>/dev/null || true
}

kz_init_prefix() {
  # First start of a prefix takes seconds: do it once, before the tests run in parallel.
  "${KZ_WINE_RUN[@]}" cmd /c exit >/dev/null 2>&1 || true
}

# Wine's desktop starts with the display of the first process that makes a
# window, and every later window lives on it: a test that runs without a
# display must not be that process. A hidden window of the probe starts the
# desktop on the display first and keeps it up until the server is stopped.
kz_start_desktop() {
  local out=$KZ_BUILD/desktop-keeper.out
  rm -f "$out"
  "${KZ_WINE_RUN[@]}" "$KZ_BUILD/tests/winprobe.exe" desktop 86400000 >"$out" 2>/dev/null &
  # A Wine process's start takes seconds on a busy machine: the wait is by
  # time, as long as the end-to-end runs give a window to show.
  local until=$((SECONDS + 180))
  while [ "$SECONDS" -lt "$until" ]; do
    grep -q '^desktop=' "$out" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "Wine's desktop did not start within 180 s" >&2
  return 1
}

# Waits until a top-level X window whose name contains $1 exists; prints its id.
kz_wait_window() {
  local name=$1 tries=${2:-100} id
  for _ in $(seq "$tries"); do
    id=$(xdotool search --name "$name" 2>/dev/null | head -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# Starts Kelmo.exe from folder $1 in the background (its ini lies beside it); sets KZ_APP_PID.
kz_start_kelmo() { kz_start_app kelmo "$1"; }

# kz_start_app kelmo|zanquet FOLDER: starts that program from the folder in the
# background (its ini lies beside it); sets KZ_APP_PID.
kz_start_app() {
  local app=$1 dir=$2 exe
  case "$app" in
    kelmo) exe=Kelmo.exe ;;
    zanquet) exe=Zanquet.exe ;;
    *) echo "unknown program: $app" >&2; return 2 ;;
  esac
  cp "$KZ_BUILD/$app/$exe" "$dir/"
  (cd "$dir" && exec "${KZ_WINE_RUN[@]}" "$exe") >/dev/null 2>&1 &
  KZ_APP_PID=$!
}

# The moment now in the form the program writes its "StopDTime" (ja_JP: yyyy/M/d H:mm:ss).
kz_now_text() { date -d "${1:-now}" '+%Y/%-m/%-d %-H:%M:%S'; }
