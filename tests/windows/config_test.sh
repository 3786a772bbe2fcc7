#!/usr/bin/env bash
# config.exe under Wine against the Linux `config`: for the same choice, the same QVX.cfg and
# Options.cfg, byte for byte, and the same exit status. config.exe keeps the file in the player's folder,
# %LOCALAPPDATA%\Tarnavel, the Linux `config` in its working folder: each case puts its starting
# files in the one place and reads the result from it (and config.exe's working folder must stay
# empty).
#   config_test.sh command-line|dialog|dialog-modes WINE_RUN PREFIX CONFIG_EXE LINUX_CONFIG
# command-line: the command line of both programs, case by case (tables below).
# dialog:       the dialog box driven with xdotool, keys by case; the Linux `config` writes the
#               expected file from the same choice given on its command line.
# dialog-modes: the same on an X server with real modes (Xorg's dummy driver), where the dialog
#               offers several resolutions, each with rates of its own.
# Each runs on an X server of its own (Xvfb at 1024x768, 24 bits, or the dummy Xorg) in a Wine
# prefix of its own (PREFIX), whose server is ended before the X server, so nothing outlives the
# test. Xorg's dummy driver needs root: without it dialog-modes is skipped (exit 77), or fails
# when TARNAVEL_REQUIRE_ALL asks every suite to run.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine_e2e.sh"
mode=$1
wine_run=$2
prefix=$3
config_exe=$4
linux_config=$5
case $mode in
  command-line | dialog | dialog-modes) ;;
  *)
    echo "usage: $0 command-line|dialog|dialog-modes WINE_RUN PREFIX CONFIG_EXE LINUX_CONFIG" >&2
    exit 2
    ;;
esac

for program in Xvfb xdotool xxd; do
  command -v "$program" >/dev/null || { echo "$program is not installed" >&2; exit 1; }
done
[ -x "$linux_config" ] || { echo "no Linux config at $linux_config" >&2; exit 1; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/config_test.XXXXXX")
server_pid=""
failures=0
finish() {
  WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  if [ "$failures" -eq 0 ]; then rm -rf "$scratch"; else echo "kept $scratch" >&2; fi
}
trap finish EXIT

# Polls `$@` every 50 ms until it succeeds; false after `seconds`.
within() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    [ $SECONDS -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

# The dummy driver's screen is the one the game's own tests use (dummy_xorg_config). What Wine
# reports of it: 640x480, 800x600 and 1024x768 at 60 and 75 Hz, 1152x864 at 75 Hz, 1280x1024 at
# 60 Hz, never 1600x1200; the desktop at 60 Hz.

# The X server picks a free display itself and writes its number when it is ready for clients.
if [ "$mode" = dialog-modes ]; then
  dummy_xorg_config >"$scratch/xorg.conf"
  Xorg -config "$scratch/xorg.conf" -logfile "$scratch/xorg.log" -displayfd 3 -nolisten tcp \
    -noreset 3>"$scratch/display" >/dev/null 2>&1 &
else
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" >/dev/null 2>&1 &
fi
server_pid=$!
# Ready, or ended without a display (Xorg refuses a -config path but from root).
server_started() { test -s "$scratch/display" || ! kill -0 "$server_pid" 2>/dev/null; }
within 30 server_started || true
if ! test -s "$scratch/display"; then
  if [ "$mode" = dialog-modes ] &&
     { [ -z "${TARNAVEL_REQUIRE_ALL:-}" ] || [ "${TARNAVEL_REQUIRE_ALL}" = 0 ]; }; then
    echo "skipped: Xorg with the dummy driver did not start (it needs root and" \
         "xserver-xorg-video-dummy)"
    exit 77
  fi
  echo "the X server did not start" >&2
  exit 1
fi
DISPLAY=":$(head -n1 "$scratch/display")"
export DISPLAY
settings_file
settings_folder=$(dirname "$settings")
# The options file, beside QVX.cfg.
options_windows="${settings_windows%QVX.cfg}Options.cfg"

fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# The Linux program as the reference: no display, so nothing it writes depends on one.
linux() { env -u DISPLAY -u WAYLAND_DISPLAY "$linux_config" "$@"; }
# A folder holding the files the Linux program writes for ARGS, or QVX.cfg of the bytes of
# "raw:HEX", or Options.cfg of the bytes of "options:HEX", or no file for "".
make_folder() {
  local folder=$1 arguments=$2
  mkdir -p "$folder"
  if [[ $arguments == raw:* ]]; then
    xxd -r -p <<<"${arguments#raw:}" >"$folder/QVX.cfg"
  elif [[ $arguments == options:* ]]; then
    xxd -r -p <<<"${arguments#options:}" >"$folder/Options.cfg"
  elif [ -n "$arguments" ]; then
    # shellcheck disable=SC2086
    (cd "$folder" && linux $arguments >/dev/null)
  fi
}
# Before config.exe runs for the case in CASE_DIR: the starting files make_folder left in
# CASE_DIR/windows move to the player's folder, the only files there (none when there are none).
settings_in() {
  rm -rf "$settings_folder"
  mkdir -p "$settings_folder"
  local file
  for file in QVX.cfg Options.cfg; do
    [ ! -f "$1/windows/$file" ] || mv "$1/windows/$file" "$settings_folder/"
  done
}
# After it ended: what the player's folder holds comes back to CASE_DIR/windows for the checks;
# anything config.exe wrote in its working folder (CASE_DIR/windows) fails the case NAME.
settings_back() {
  local case_dir=$1 name=$2
  [ -z "$(ls -A "$case_dir/windows")" ] ||
    fail "$name: config.exe wrote $(ls -A "$case_dir/windows") in its working folder"
  cp -a "$settings_folder"/. "$case_dir/windows/"
}
# FILE as the checks read it: every PATH in it (the settings file's, which each system names its
# own way) written SETTINGS, every OPTIONS_PATH (the options file's) written OPTIONS, and no CR
# ending a line (a Windows program ends its lines CR LF).
settings_named() {
  # (Paths through the environment: awk -v would read a Windows path's backslashes as escapes.)
  sed 's/\r$//' "$3" | SETTINGS_PATH=$1 OPTIONS_PATH=$2 awk '{
    p = ENVIRON["SETTINGS_PATH"]
    while ((i = index($0, p)) > 0) $0 = substr($0, 1, i - 1) "SETTINGS" substr($0, i + length(p))
    p = ENVIRON["OPTIONS_PATH"]
    while ((i = index($0, p)) > 0) $0 = substr($0, 1, i - 1) "OPTIONS" substr($0, i + length(p))
    print
  }'
}
# "missing" or the file's bytes in hex.
bytes_of() { if [ -f "$1" ]; then xxd -p "$1" | tr -d '\n'; else echo missing; fi; }
# What a folder holds beside QVX.cfg and Options.cfg: a temporary file left behind by a writer.
leftovers() { find "$1" -mindepth 1 -maxdepth 1 ! -name QVX.cfg ! -name Options.cfg -printf '%f '; }

# The end of case `name` in `case_dir`, whichever way config.exe was driven: its exit status
# (`windows_status`) is the case's `status`, the files it left (QVX.cfg's bytes in
# `windows_bytes`) are those the Linux program left for the same choice, with no temporary file
# beside them.
check_end() {
  [ "$windows_status" = "$status" ] ||
    fail "$name: config.exe exited $windows_status, not $status: $(cat "$case_dir/windows.err")"
  local linux_bytes linux_options windows_options
  linux_bytes=$(bytes_of "$case_dir/linux/QVX.cfg")
  windows_bytes=$(bytes_of "$case_dir/windows/QVX.cfg")
  [ "$windows_bytes" = "$linux_bytes" ] ||
    fail "$name: config.exe wrote $windows_bytes, the Linux config $linux_bytes for the same choice"
  linux_options=$(bytes_of "$case_dir/linux/Options.cfg")
  windows_options=$(bytes_of "$case_dir/windows/Options.cfg")
  [ "$windows_options" = "$linux_options" ] ||
    fail "$name: config.exe wrote Options.cfg $windows_options, the Linux config $linux_options"
  [ -z "$(leftovers "$case_dir/windows")" ] ||
    fail "$name: config.exe left $(leftovers "$case_dir/windows")beside the settings"
}

# The bytes both must write for the plainest choice: full screen, 800x600 (1), 16 bits (0),
# 60 Hz (0), little-endian.
known=01010000000000000000000000

if [ "$mode" = command-line ]; then
  # name | starting file (the Linux program's arguments) | arguments | compare: out (standard
  # output), err (standard error), list (--list from the settings file's line on) | exit status
  cases=(
    "all three given||--resolution 800x600 --depth 16 --refresh 60|out|0"
    "given with =, the rest the defaults||--resolution=1600x1200 --refresh=default|out|0"
    "the file's values kept where not given|--resolution 640x480 --depth 16 --refresh 85|--refresh 100|out|0"
    "a file beyond the tables: the defaults|raw:0009000000ffffffff08000000|--depth 16|out|0"
    "an unknown resolution||--resolution 999x1|err|2"
    "a rate not in the table||--refresh 59|err|2"
    "a missing value||--depth|err|2"
    "an unknown argument|--resolution 800x600|--fullscreen|err|2"
    "the list names the file's choice|--resolution 1152x864 --depth 16 --refresh default --max-fps 75|--list|list|0"
    "a frame rate alone leaves QVX.cfg|--resolution 640x480 --depth 16 --refresh 85|--max-fps 60|out|0"
    "a frame rate with = and no file before||--max-fps=144|out|0"
    "vsync||--vsync|out|0"
    "flat out over a cap|--max-fps 30|--flat-out|out|0"
    "a frame rate with the display settings||--vsync --resolution 800x600|out|0"
    "a rewrite keeps a comment and an unknown key in place|options:23206d696e650d0a736f756e64203d206f66660d0a6672616d655f726174653d7673796e630d0a7a6f6f6d203d20320a|--max-fps 60|out|0"
    "a binary options file is written anew|options:00017a7a|--vsync|out|0"
    "a frame rate below the range||--max-fps 9|err|2"
    "a frame rate above the range|--max-fps 30|--max-fps 1001|err|2"
    "a frame rate that is no number||--max-fps abc|err|2"
    "a frame rate missing||--max-fps|err|2"
    "the version||--version|out|0"
    "the usage||--help|out|0"
  )
  for entry in "${cases[@]}"; do
    IFS='|' read -r name start arguments compare status <<<"$entry"
    failed_before=$failures
    case_dir="$scratch/$(echo "$name" | tr -c 'a-zA-Z0-9\n' '_')"
    make_folder "$case_dir/linux" "$start"
    make_folder "$case_dir/windows" "$start"
    linux_status=0
    # shellcheck disable=SC2086
    (cd "$case_dir/linux" && linux $arguments >"$case_dir/linux.out" 2>"$case_dir/linux.err") ||
      linux_status=$?
    windows_status=0
    settings_in "$case_dir"
    # shellcheck disable=SC2086
    (cd "$case_dir/windows" &&
      timeout 120 "$wine_run" "$prefix" "$config_exe" $arguments >"$case_dir/windows.raw.out" \
        2>"$case_dir/windows.raw.err") || windows_status=$?
    settings_back "$case_dir" "$name"
    for stream in out err; do
      settings_named "$settings_windows" "$options_windows" "$case_dir/windows.raw.$stream" \
        >"$case_dir/windows.$stream"
      settings_named "$case_dir/linux/QVX.cfg" "$case_dir/linux/Options.cfg" \
        "$case_dir/linux.$stream" >"$case_dir/linux.$stream.shown"
      mv "$case_dir/linux.$stream.shown" "$case_dir/linux.$stream"
    done
    [ "$linux_status" = "$status" ] || fail "$name: Linux config exited $linux_status, not $status"
    check_end
    case $compare in
      out) cmp -s "$case_dir/linux.out" "$case_dir/windows.out" ||
        fail "$name: the output differs: $(diff "$case_dir/linux.out" "$case_dir/windows.out")" ;;
      err) cmp -s "$case_dir/linux.err" "$case_dir/windows.err" ||
        fail "$name: the message differs: $(diff "$case_dir/linux.err" "$case_dir/windows.err")" ;;
      # What the display offers differs (the Linux program runs without one): from the settings
      # file's line on, the frame rates and the options file's, it is the same.
      list)
        from_file() { sed -n '/^SETTINGS now asks for/,$p' "$1"; }
        [ -n "$(from_file "$case_dir/windows.out")" ] &&
          [ "$(from_file "$case_dir/linux.out")" = "$(from_file "$case_dir/windows.out")" ] ||
          fail "$name: the list differs: $(from_file "$case_dir/windows.out")" ;;
    esac
    if [ "$name" = "all three given" ] && [ "$windows_bytes" != "$known" ]; then
      fail "$name: wrote $windows_bytes, not $known"
    fi
    [ "$failures" -ne "$failed_before" ] || echo "ok: $name"
  done

  # The list tells what this display offers: Xvfb's one mode, 1024x768, and no other.
  list=$(cd "$scratch" && timeout 120 "$wine_run" "$prefix" "$config_exe" --list | tr -d '\r')
  grep -q '^  2  1024x768    offered$' <<<"$list" || fail "--list does not offer 1024x768: $list"
  [ "$(grep -cE '^  [0-9]  [0-9]+x[0-9]+ +offered$' <<<"$list")" = 1 ] || fail "--list offers more than Xvfb's mode: $list"
  grep -q '^This display runs at 1024x768, ' <<<"$list" || fail "--list misreads the display: $list"
  echo "ok: the list of this display's modes"

  # A settings file that cannot be replaced (a folder of that name): exit 2, why, nothing left.
  rm -rf "$settings_folder"
  mkdir -p "$settings_folder/QVX.cfg" "$scratch/blocked"
  blocked_status=0
  (cd "$scratch/blocked" && timeout 120 "$wine_run" "$prefix" "$config_exe" --depth 16 \
    >/dev/null 2>"$scratch/blocked.raw.err") || blocked_status=$?
  settings_named "$settings_windows" "$options_windows" "$scratch/blocked.raw.err" \
    >"$scratch/blocked.err"
  [ "$blocked_status" = 2 ] || fail "an unreplaceable QVX.cfg: exit $blocked_status, not 2"
  grep -q '^config: cannot replace SETTINGS: ' "$scratch/blocked.err" ||
    fail "an unreplaceable QVX.cfg: $(cat "$scratch/blocked.err")"
  [ "$(find "$settings_folder" -mindepth 1 -maxdepth 1 -printf '%f ')" = "QVX.cfg " ] ||
    fail "an unreplaceable QVX.cfg: left $(find "$settings_folder" -mindepth 1 -printf '%f ')"
  echo "ok: an unreplaceable settings file"

  # The same from the dialog: OK shows why in a box of its own, the dialog stays for another
  # choice or Cancel; Escape then cancels.
  (cd "$scratch/blocked" && exec timeout 120 "$wine_run" "$prefix" "$config_exe" \
    >/dev/null 2>"$scratch/blocked_dialog.err") &
  runner=$!
  dialog_status=0
  if window=$(timeout 60 xdotool search --sync --onlyvisible --name "Display settings" |
       head -n1) && [ -n "$window" ]; then
    xdotool windowfocus --sync "$window" key Return
    box=$(timeout 60 xdotool search --sync --onlyvisible --name "^Settings not saved$" |
      head -n1) || true
    [ -n "$box" ] || fail "an unreplaceable QVX.cfg: OK showed no box"
    [ -z "$box" ] || xdotool windowfocus --sync "$box" key Return
    # The dialog is there still, and Escape cancels it.
    xdotool windowfocus --sync "$window" key Escape
  else
    fail "an unreplaceable QVX.cfg: no dialog appeared"
    kill "$runner" 2>/dev/null || true
  fi
  wait "$runner" || dialog_status=$?
  [ "$dialog_status" = 1 ] || fail "an unreplaceable QVX.cfg from the dialog: exit $dialog_status, not 1"
  [ "$(find "$settings_folder" -mindepth 1 -maxdepth 1 -printf '%f ')" = "QVX.cfg " ] ||
    fail "an unreplaceable QVX.cfg from the dialog: left $(find "$settings_folder" -mindepth 1 -printf '%f ')"
  echo "ok: an unreplaceable settings file, from the dialog"
elif [ "$mode" = dialog ]; then
  # Xvfb offers one mode, 1024x768 at no reported rate: the dialog lists that resolution alone,
  # and a rate only where the file asked for it (the display may take it), beside the default.
  # Tab order: resolution, colour depth, refresh rate, frame rate, OK, Cancel.
  # name | starting files | keys | the same choice on the Linux program's command line | status
  dialog_cases=(
    "no file: the display's mode, 16 bits chosen||Tab Up Return|--resolution 1024x768 --depth 16 --refresh default --flat-out|0"
    "an unoffered resolution falls to an offered one, the file's rate kept|--resolution 640x480 --depth 16 --refresh 75|Return|--resolution 1024x768 --depth 16 --refresh 75 --flat-out|0"
    "the rate list: the file's rate, then the default|--resolution 1024x768 --depth 32 --refresh 100|Tab Tab Down Return|--resolution 1024x768 --depth 32 --refresh default --flat-out|0"
    "OK pressed with the space bar||Tab Up Tab Tab Tab space|--resolution 1024x768 --depth 16 --refresh default --flat-out|0"
    "a frame rate chosen: 60 a second||Tab Tab Tab Down Down Down Return|--resolution 1024x768 --depth 32 --refresh default --max-fps 60|0"
    "the options file's own cap kept, its other lines too|options:23206869200a6b203d20760a6672616d655f72617465203d2037350a|Return|--resolution 1024x768 --depth 32 --refresh default --max-fps 75|0"
    "Escape cancels and leaves the file|--resolution 800x600 --depth 16 --refresh 60|Tab Up Escape|--resolution 800x600 --depth 16 --refresh 60|1"
    "Escape with no file writes none||Tab Up Escape||1"
    "Alt+F4 on a drop-down list cancels|--resolution 640x480 --depth 32 --refresh 60|Up alt+F4|--resolution 640x480 --depth 32 --refresh 60|1"
    "Alt+F4 on a button cancels||Tab Up Tab Tab Tab alt+F4||1"
  )
elif [ "$mode" = dialog-modes ]; then
  # The dialog lists 640x480, 800x600, 1024x768, 1152x864 and 1280x1024; the desktop's
  # 1920x1080 is none of them, so with no file the largest is chosen, at the desktop's 60 Hz.
  # A resolution's rates are those the display has for it and the default.
  dialog_cases=(
    "no file: the largest resolution at the desktop's rate||Return|--resolution 1280x1024 --depth 32 --refresh 60 --flat-out|0"
    "the smallest resolution keeps 60 Hz, 75 Hz chosen||Home Tab Tab Down Return|--resolution 640x480 --depth 32 --refresh 75 --flat-out|0"
    "the rate list follows the resolution: 640x480's last is the default||Home Tab Tab End Return|--resolution 640x480 --depth 32 --refresh default --flat-out|0"
    "a resolution without the chosen rate takes the default||Up Return|--resolution 1152x864 --depth 32 --refresh default --flat-out|0"
    "the file's choice preselected, its rate kept at the next resolution|--resolution 1024x768 --depth 16 --refresh 75|Down Return|--resolution 1152x864 --depth 16 --refresh 75 --flat-out|0"
    "the rate chosen last comes back where offered||Home Tab Tab Down shift+Tab shift+Tab End Home Return|--resolution 640x480 --depth 32 --refresh 75 --flat-out|0"
  )
fi

if [[ $mode == dialog* ]]; then
  for entry in "${dialog_cases[@]}"; do
    IFS='|' read -r name start keys expected status <<<"$entry"
    failed_before=$failures
    case_dir="$scratch/$(echo "$name" | tr -c 'a-zA-Z0-9\n' '_')"
    make_folder "$case_dir/linux" "$start"
    make_folder "$case_dir/windows" "$start"
    # shellcheck disable=SC2086
    [ -z "$expected" ] || [ "$status" != 0 ] || (cd "$case_dir/linux" && linux $expected >/dev/null)

    settings_in "$case_dir"
    (cd "$case_dir/windows" && exec timeout 120 "$wine_run" "$prefix" "$config_exe" \
      >"$case_dir/windows.out" 2>"$case_dir/windows.err") &
    runner=$!
    window=$(timeout 60 xdotool search --sync --onlyvisible --name "Display settings" |
      head -n1) || true
    if [ -z "$window" ]; then
      fail "$name: no dialog appeared: $(cat "$case_dir/windows.err")"
      kill "$runner" 2>/dev/null || true
      wait "$runner" 2>/dev/null || true
      continue
    fi
    # No window manager here: the keyboard focus is given by hand, and the keys go once the
    # X server has it on the dialog.
    xdotool windowfocus --sync "$window"
    # shellcheck disable=SC2086
    xdotool key --delay 30 $keys
    windows_status=0
    wait "$runner" || windows_status=$?
    settings_back "$case_dir" "$name"
    check_end
    [ "$failures" -ne "$failed_before" ] || echo "ok: $name"
  done
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures failed" >&2
  exit 1
fi
