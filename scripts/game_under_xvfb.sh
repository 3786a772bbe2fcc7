# Helpers for scripts that play the real game on a private Xvfb (sourced, not run).
#   xvfb_start              starts Xvfb (1024x768x24, black root) and exports DISPLAY
#   game_folder BUILD       a temporary working folder with data/ from BUILD and the QVX.cfg
#                           that BUILD/config writes for GAME_SETTINGS; sets $folder
#   game_settings_windows BUILD PREFIX   BUILD/config.exe under Wine writes GAME_SETTINGS into
#                           the player's settings in PREFIX, where tarnavel.exe reads them
#   game_start BUILD        starts BUILD/tarnavel there (output in $folder/game.out, .err) with
#                           the options in the array game_args (none unless set); $game_pid
#   game_start_windows BUILD PREFIX   the same for BUILD/tarnavel.exe under Wine in PREFIX
#   game_wait_drawn         waits for the window and the first drawn frame
#   hold KEY [SECONDS]      holds a key down, by default for $KEY_HOLD seconds (0.1). The game takes
#                           key events once a frame, so a press must outlast a frame or its
#                           release can arrive in the same batch and the key is never seen down
#   game_finish             presses Escape, closes the report box, waits; sets $game_status
#   cleanup                 ends what these helpers started (also run on exit)
# Every wait is bounded; a failure prints why and exits non-zero.

# The display mode every run asks for: Xvfb's 1024 x 768, 32 bits, the display's own rate.
GAME_SETTINGS=(--resolution 1024x768 --depth 32 --refresh default)

xvfb_pid=""
game_pid=""
folder=""
game_args=()

cleanup() {
  [ -n "$game_pid" ] && kill -9 "$game_pid" 2>/dev/null && wait "$game_pid" 2>/dev/null
  # The message box of SDL runs in a child of the game.
  [ -n "$game_pid" ] && pkill -9 -P "$game_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  [ -n "$folder" ] && [ -z "${KEEP_FOLDER:-}" ] && rm -rf "$folder"
  game_pid=""; xvfb_pid=""
}
trap cleanup EXIT

fail() { echo "$(basename "$0"): $*" >&2; exit 1; }

xvfb_start() {
  local number_file
  number_file=$(mktemp)
  Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp -noreset -br 9>"$number_file" \
    >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    grep -q . "$number_file" 2>/dev/null && break
    sleep 0.1
  done
  export DISPLAY=":$(tr -d '\n' < "$number_file")"
  rm -f "$number_file"
  [ "$DISPLAY" != ":" ] || fail "Xvfb did not start"
  for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.1; done
  fail "Xvfb on $DISPLAY takes no clients"
}

game_folder() {
  folder=$(mktemp -d /tmp/tarnavel_session_XXXXXX)
  ln -s "$(cd "$1" && pwd)/data" "$folder/data"
  # QVX.cfg as the configuration program writes it. tarnavel.exe reads its settings in the Wine
  # prefix instead, where game_settings_windows has config.exe write them.
  [ -f "$1/tarnavel.exe" ] && return 0
  local config
  config="$(cd "$1" && pwd)/config"
  (cd "$folder" && "$config" "${GAME_SETTINGS[@]}" > /dev/null) || fail "$config wrote no settings"
}

game_settings_windows() {
  "$(dirname "${BASH_SOURCE[0]}")/wine_run.sh" "$2" "$(cd "$1" && pwd)/config.exe" \
    "${GAME_SETTINGS[@]}" > /dev/null || fail "config.exe wrote no settings"
}

game_start() {
  local binary
  binary="$(cd "$1" && pwd)/tarnavel"
  [ -x "$binary" ] || fail "no game at $binary"
  (cd "$folder" && exec "$binary" "${game_args[@]}" > game.out 2> game.err < /dev/null) &
  game_pid=$!
}

game_start_windows() {
  local binary
  binary="$(cd "$1" && pwd)/tarnavel.exe"
  [ -f "$binary" ] || fail "no tarnavel.exe in $1 (make windows)"
  (cd "$folder" &&
    exec "$(dirname "${BASH_SOURCE[0]}")/wine_run.sh" "$2" "$binary" "${game_args[@]}" \
      > game.out 2> game.err < /dev/null) &
  game_pid=$!
}

pixel() { import -window root -crop 1x1+"$1"+"$2" -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-F]\{6\}'; }

game_wait_drawn() {
  local window=""
  for _ in $(seq 600); do
    window=$(xdotool search --name "Tarnavel 3D" 2>/dev/null | head -1)
    [ -n "$window" ] && break
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended before its window opened: $(cat "$folder/game.err")"
    sleep 0.1
  done
  [ -n "$window" ] || fail "no game window"
  timeout 10 xdotool windowfocus --sync "$window" 2>/dev/null
  # A pixel of the slope near the top middle of the window (512, 80 of a full 1024 x 768 screen).
  local X=0 Y=0 WIDTH=1024 HEIGHT=768
  eval "$(xdotool getwindowgeometry --shell "$window" 2>/dev/null | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
  for _ in $(seq 600); do
    local p
    p=$(pixel $((X + WIDTH / 2)) $((Y + HEIGHT * 80 / 768)))
    [ -n "$p" ] && [ "$p" != "#000000" ] && { sleep 0.3; return 0; }
    sleep 0.1
  done
  fail "the game never drew"
}

hold() {
  xdotool keydown "$1"
  sleep "${2:-${KEY_HOLD:-0.1}}"
  xdotool keyup "$1"
}

report_box() { xwininfo -root -children 2>/dev/null | grep '"FRAMERATE TEST"' | awk '{print $1}' | head -1; }

game_finish() {
  local box=""
  for attempt in 1 2 3 4 5; do
    hold Escape
    for _ in $(seq 100); do
      box=$(report_box)
      [ -n "$box" ] && break 2
      sleep 0.1
    done
    echo "Escape not taken (attempt $attempt)" >&2
  done
  [ -n "$box" ] || fail "no report box"
  timeout 10 xdotool windowfocus --sync "$box" 2>/dev/null
  xdotool key Return
  for _ in $(seq 300); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$game_pid" 2>/dev/null; then fail "the game did not end after its report box"; fi
  wait "$game_pid"
  game_status=$?
  game_pid=""
}
