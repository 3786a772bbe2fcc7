# Sourced by the Windows end-to-end scripts (the game's, its first run's, the display modes',
# the sound's, config.exe's, the installer's, on_xvfb.sh, on_pulse.sh): a scratch folder and a
# Wine prefix ended with the test, an X server or a sound server of the test's own, the game
# unzipped as a player has it, the player's settings file in the prefix, and the game started,
# found, played to its report and waited for. A script calls wine_e2e_begin first.
# shellcheck shell=bash

# wine_e2e_begin NAME WINE_RUN PREFIX: `scratch`, a fresh folder /tmp/tarnavel-wine-NAME.*;
# `wine_run` (scripts/wine_run.sh) and `prefix` (the test's own Wine prefix) for the rest; and the
# cleanup on exit.
wine_e2e_begin() {
  scratch=$(mktemp -d "/tmp/tarnavel-wine-$1.XXXXXX")
  wine_run=$2
  prefix=$3
  game=0
  wine_e2e_helpers=()
  trap wine_e2e_cleanup EXIT
}

# The game if it still runs, then the prefix's Wine server (so nothing of Wine outlives the
# test), then the helpers the test started (see ends_with_test), the last started first; then the
# scratch folder.
wine_e2e_cleanup() {
  [ "$game" -ne 0 ] && kill "$game" 2>/dev/null
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  local i
  for ((i = ${#wine_e2e_helpers[@]} - 1; i >= 0; i--)); do
    kill "${wine_e2e_helpers[i]}" 2>/dev/null || true
  done
  rm -rf "$scratch"
}

# settings_file: where the player's QVX.cfg is in the test's prefix, %LOCALAPPDATA%\Tarnavel\QVX.cfg,
# where the game reads it and config.exe writes it: its Unix path in `settings`, its Windows
# path in `settings_windows`, as Wine names that folder (asked of Wine itself). The test fails
# when Wine does not say.
settings_file() {
  local folder
  folder=$("$wine_run" "$prefix" cmd /c 'echo %LOCALAPPDATA%' | tr -d '\r')
  settings_windows="$folder\Tarnavel\QVX.cfg"
  settings=$("$wine_run" "$prefix" winepath -u "$settings_windows" | tr -d '\r')
  case "$settings" in
    /*/Tarnavel/QVX.cfg) ;;
    *) echo "Wine names no local application data folder ($folder)" >&2; exit 1 ;;
  esac
}

# ends_with_test PID: a helper process (an X or sound server, a recorder) ended with the test.
ends_with_test() { wine_e2e_helpers+=("$1"); }

# until_true SECONDS COMMAND...: polls COMMAND every 50 ms, SECONDS at most; true once it is.
until_true() {
  local seconds=$1
  shift
  for _ in $(seq $((seconds * 20))); do
    "$@" && return 0
    sleep 0.05
  done
  "$@"
}

# start_x_server SECONDS SERVER [OPTIONS...]: an X server on a free display (it picks the number
# and writes it once it takes clients), ended with the test, waited for SECONDS at most; DISPLAY
# names it. False when it did not start.
start_x_server() {
  local seconds=$1
  shift
  "$@" -displayfd 3 3>"$scratch/display" >/dev/null 2>&1 &
  ends_with_test $!
  until_true "$seconds" test -s "$scratch/display" || return 1
  DISPLAY=":$(cat "$scratch/display")"
  export DISPLAY
}

# dummy_xorg_config: the Linux tests' screen of Xorg's dummy driver (XORG_DUMMY_CONFIG in
# tests/support/x_server.cpp), a 1920 x 1080 desktop with real modes, as an xorg.conf on standard
# output; the test fails when it is not there.
dummy_xorg_config() {
  local source
  source="$(dirname "${BASH_SOURCE[0]}")/../support/x_server.cpp"
  local config
  config=$(sed -n '/XORG_DUMMY_CONFIG = R"(/,/^)";/p' "$source" | sed '1s/.*R"(//; $d')
  grep -q 'Driver "dummy"' <<<"$config" || { echo "no dummy screen in $source" >&2; exit 1; }
  printf '%s\n' "$config"
}

# start_xvfb: Xvfb at 1024 x 768, 24 bits; the test fails when it does not start.
start_xvfb() {
  start_x_server 10 Xvfb -screen 0 1024x768x24 -nolisten tcp ||
    { echo "Xvfb did not start" >&2; exit 1; }
}

# start_pulse RATE: a PulseAudio server of the test's own with one null sink, tarnavel_test (float
# stereo at RATE), as its default sink and its log in $scratch/pulseaudio.err. The environment
# that reaches it is exported, so programs started afterwards (Wine's PulseAudio driver among
# them) play to it. False when it does not answer.
start_pulse() {
  mkdir -p "$scratch/pulse"
  export PULSE_RUNTIME_PATH=$scratch/pulse PULSE_STATE_PATH=$scratch/pulse-state
  export PULSE_COOKIE=$scratch/pulse-cookie PULSE_SERVER=unix:$scratch/pulse/native
  pulseaudio --daemonize=no --exit-idle-time=-1 --system=no --use-pid-file=no --disallow-exit -n \
    --log-target=stderr "--load=module-native-protocol-unix socket=$scratch/pulse/native" \
    "--load=module-null-sink sink_name=tarnavel_test format=float32le rate=$1 channels=2" \
    --load=module-always-sink 2>"$scratch/pulseaudio.err" &
  ends_with_test $!
  until_true 20 pactl info >/dev/null 2>&1 || return 1
  pactl set-default-sink tarnavel_test
}

# unzip_game ZIP: the zip's one folder, unzipped, as $scratch/game.
unzip_game() {
  mkdir -p "$scratch/unzipped"
  (cd "$scratch/unzipped" && cmake -E tar xf "$1")
  mv "$scratch"/unzipped/* "$scratch/game"
  [ -f "$scratch/game/tarnavel.exe" ] && [ -f "$scratch/game/config.exe" ] ||
    { echo "$1 holds no folder with tarnavel.exe and config.exe" >&2; exit 1; }
}

# fail NAME WORDS...: records a failure of case NAME (the test's `status` becomes 1), with the
# last lines the game wrote in that case.
fail() {
  local name=$1
  shift
  echo "FAILED: $name: $*" >&2
  for f in "$scratch/$name.out" "$scratch/$name.err"; do
    [ -s "$f" ] && { echo "--- $(basename "$f")"; grep -v '^ALSA lib' "$f" | tail -20; } >&2
  done
  status=1
}

# start_game NAME [ARGUMENTS...]: tarnavel.exe from the game folder, in the background, its
# output in $scratch/NAME.out and NAME.err; its process in `game`.
start_game() {
  local name=$1
  shift
  (cd "$scratch/game" && exec "$wine_run" "$prefix" tarnavel.exe "$@" \
     >"$scratch/$name.out" 2>"$scratch/$name.err") &
  game=$!
}

# find_window PATTERN [SECONDS]: waits (60 s unless told) for a visible window whose name
# matches PATTERN; prints its id, nothing when none came. It looks every 50 ms rather than with
# `xdotool search --sync`, which gives up at once with nothing when a window it is reading goes
# away under it (Wine makes and drops windows while a program starts).
find_window() {
  local deadline=$((SECONDS + ${2:-60})) id
  while :; do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) || true
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    [ "$SECONDS" -lt "$deadline" ] || return 0
    sleep 0.05
  done
}

# game_ended: waits for the game to end, 60 s at most; its exit status in `code` ("still running"
# when it had to be ended).
game_ended() {
  code=""
  for _ in $(seq 600); do
    kill -0 "$game" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$game" 2>/dev/null; then
    code="still running"
    WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  fi
  local status=0
  wait "$game" || status=$?
  [ -n "$code" ] || code=$status
  game=0
}

# The id of a window named exactly `name` now, or nothing (from the server's own list, which
# also names the Linux game's windows).
window_now() {
  xwininfo -root -children | awk -v name="\"$1\":" 'index($0, name) { print $1; exit }'
}

# Waits (60 s at most) for a window named exactly `name` to be on screen; prints its id.
window_named() {
  local id=""
  on_screen() {
    id=$(window_now "$1") && [ -n "$id" ] &&
      xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'
  }
  until_true 60 on_screen "$1" || return 1
  echo "$id"
}

game_gone() { ! kill -0 "$game" 2>/dev/null; }

# The text the game wrote to `file`, without Windows' carriage returns.
text() { tr -d '\r' <"$scratch/$1"; }

# "missing" or the file's bytes in hex.
bytes_of() { if [ -f "$1" ]; then xxd -p "$1" | tr -d '\n'; else echo missing; fi; }

REPORT='^FPS: [0-9]+\.[0-9]{6}  Offtas: [0-9]+  Distance covered: [0-9]+$'

# Plays on from the game's window `win` of case `name`: Up, then Escape; closes the report box
# and checks the report line on standard output, the same text in the box (its standard-error
# line) and exit status 0.
play_to_report() {
  local name=$1 win=$2 box
  xdotool windowfocus --sync "$win" key Up key Escape
  box=$(window_named "FRAMERATE TEST") || true
  [ -n "$box" ] || { fail "$name" "no report box"; return; }
  xdotool windowfocus --sync "$box" key Return
  # (game_ended ends a Wine game that outstays its time; the Linux game is ended here.)
  until_true 60 game_gone || kill "$game" 2>/dev/null || true
  game_ended
  [ "$code" = 0 ] || fail "$name" "exit status $code, not 0"
  local line
  line=$(text "$name.out" | grep -E "$REPORT" || true)
  [ -n "$line" ] || fail "$name" "no report line on standard output"
  text "$name.err" | grep -qxF "FRAMERATE TEST: $line" ||
    fail "$name" "the box's text is not the report line"
}
