#!/usr/bin/env bash
# The installer under Wine, in a fresh prefix of the test's own (whatever an earlier run left in
# it is thrown away first), silently, per user, then per machine:
#  - installed: the game's files in %LOCALAPPDATA%\Programs\Tarnavel 3D (the zip's files and the
#    uninstaller), the Start menu entries and the desktop shortcut pointing at tarnavel.exe and
#    config.exe, and the Add/Remove Programs key under HKCU (none under HKLM) with its values;
#  - played: the shortcut's target, started from another folder on an X server of the test's own,
#    runs config.exe's dialog first, then plays to its report; the choice is in
#    %LOCALAPPDATA%\Tarnavel\QVX.cfg, and nothing is written beside the game;
#  - uninstalled with the key's QuietUninstallString: no file, folder, shortcut or key of the game
#    is left but the player's settings (%LOCALAPPDATA%\Tarnavel);
#  - installed again and uninstalled with /REMOVESETTINGS by uninstall.exe started from the game's
#    folder with no install-mode switch: nothing of the game is left at all;
#  - per machine: Program Files, the Start menu and desktop of every user and HKLM (none under
#    HKCU); uninstalled, nothing is left.
#  - upgraded: the next version's installer, silent with no install-mode switch, over a per-user
#    install: it lands on it (one entry, under HKCU, the new version) and keeps the settings;
#  - repaired: installed again over a per-user install half gone (its programs and uninstaller
#    deleted, its entry left): whole again, and it uninstalls to nothing.
#  - into a folder of the player's own, named with /D=C:\Games (per user, then per machine), that
#    already holds their data\keep.txt and notes.txt: the game is installed there beside them;
#    uninstalled, the game's files are gone and theirs stay, with their folders.
#  - the installer's manifest asks Windows for no elevation (asInvoker): a per-user install runs
#    as the player; Wine, where every user is an administrator, would not show a prompt anyway.
# Whatever an earlier run left (a killed run's prefix, a half-made install) is thrown away first,
# so nothing of it can make this test pass or skip.
#   installer_test.sh SETUP.exe ZIP WINE_RUN PREFIX NEXT_SETUP.exe NEXT_VERSION
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine_e2e.sh"
setup=$1
zip=$2
rm -rf "$4" "$4.lock"
wine_e2e_begin installer "$3" "$4"
wine_run=$3
prefix=$4
next_setup=$5
next_version=$6
status=0

# The prefix's shell folders (Desktop, Documents...) are links into HOME: a home of the test's own
# keeps the desktop shortcut out of the real one. No display: the silent runs show no window.
export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/.config
mkdir -p "$HOME"
unset DISPLAY WAYLAND_DISPLAY
# Wine's menu builder mirrors shortcuts into the Linux desktop's menus; not wanted here.
export WINEDLLOVERRIDES="winemenubuilder.exe=d"

wine() { "$wine_run" "$prefix" "$@" | tr -d '\r'; }
# Every process of the prefix has ended (the uninstaller runs from a copy of itself and returns
# at once; this waits for that copy too).
wine_idle() { WINEPREFIX=$prefix wineserver -w; }
# A Windows folder of the prefix as a Linux path.
unix_path() { wine winepath -u "$1"; }

key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Tarnavel3D'
local_appdata=$(wine cmd /c echo %LOCALAPPDATA%)
settings=$(unix_path "$local_appdata\\Tarnavel")
[ -n "$local_appdata" ] && [ -n "$settings" ] || { echo "FAILED: the prefix's folders" >&2; exit 1; }

# Where an install mode puts the game: its folder (`win_dir`, and `dir` on Linux), its Start
# menu folder and desktop shortcut, the switch that asks for it, the hive of its key and the one
# that must stay without it.
install_mode() {
  local programs
  case $1 in
    per-user)
      switch=/CURRENTUSER hive=HKCU other_hive=HKLM
      win_dir="$local_appdata\\Programs\\Tarnavel 3D"
      programs=$(wine cmd /c echo %APPDATA%)
      desktop_link="$(unix_path "$(wine cmd /c echo %USERPROFILE%)\\Desktop")/Tarnavel 3D.lnk" ;;
    per-machine)
      switch=/ALLUSERS hive=HKLM other_hive=HKCU
      win_dir="$(wine cmd /c echo %ProgramFiles%)\\Tarnavel 3D"
      programs=$(wine cmd /c echo %ProgramData%)
      desktop_link="$(unix_path "$(wine cmd /c echo %PUBLIC%)\\Desktop")/Tarnavel 3D.lnk" ;;
  esac
  menu=$(unix_path "$programs\\Microsoft\\Windows\\Start Menu\\Programs\\Tarnavel 3D")
  dir=$(unix_path "$win_dir")
}

# The files the zip holds, relative to its top folder: what the install must hold, plus the
# uninstaller.
unzip -Z1 "$zip" | sed -n 's|^[^/]*/||p' | grep -v '/$' | grep -v '^$' | sort >"$scratch/expected"
echo uninstall.exe >>"$scratch/expected"
sort -o "$scratch/expected" "$scratch/expected"

install() {
  wine "$setup" /S "$switch" || fail "the silent install's exit status"
  wine_idle
}

# The next version's installer, silent, told nothing of the install mode.
upgrade() {
  wine "$next_setup" /S || fail "the silent upgrade's exit status"
  wine_idle
}

# The installed files, shortcuts and key.
check_installed() {
  (cd "$dir" 2>/dev/null && find . -type f | sed 's|^\./||' | sort) >"$scratch/installed" || true
  diff "${expected_files:-$scratch/expected}" "$scratch/installed" >&2 ||
    fail "installed files differ from the zip's"
  local link target
  for link in "$menu/Tarnavel 3D.lnk:tarnavel.exe" "$menu/Tarnavel 3D display mode.lnk:config.exe" \
              "$desktop_link:tarnavel.exe"; do
    target="$win_dir\\${link##*:}"
    link=${link%:*}
    if [ ! -f "$link" ]; then
      fail "no shortcut $link"
    elif ! grep -aqF "$target" "$link"; then
      fail "shortcut $link does not point at $target"
    fi
  done
  wine reg query "$hive\\$key" >"$scratch/key" 2>&1 || fail "no uninstall key under $hive"
  local expected_values=(
    "DisplayName REG_SZ Tarnavel 3D"
    "DisplayVersion REG_SZ ${version:-$(sed -n 's/.*-\([0-9.]*\)-win64\.zip$/\1/p' <<<"$zip")}"
    "Publisher REG_SZ The Tarnavel 3D authors"
    "DisplayIcon REG_SZ $win_dir\\tarnavel.exe,0"
    "UninstallString REG_SZ \"$win_dir\\uninstall.exe\" $switch"
    "QuietUninstallString REG_SZ \"$win_dir\\uninstall.exe\" /S $switch"
  )
  local value
  for value in "${expected_values[@]}"; do
    sed 's/^ *//; s/    / /g' "$scratch/key" | grep -qxF "$value" || fail "key value: $value"
  done
  # The folder's size in KiB, more than the game alone.
  local size
  size=$(sed -n 's/^ *EstimatedSize *REG_DWORD *\(0x[0-9a-f]*\)$/\1/p' "$scratch/key")
  [ -n "$size" ] && [ $((size)) -ge $(($(stat -c %s "$dir/tarnavel.exe" 2>/dev/null || echo 0) / 1024)) ] ||
    fail "EstimatedSize: '$size'"
  if wine reg query "$other_hive\\$key" >/dev/null 2>&1; then fail "a key under $other_hive"; fi
}

# The quiet uninstall as Add/Remove Programs runs it, with more switches if given.
# shellcheck disable=SC2120 # switches beyond the entry's are optional
uninstall_from_entry() {
  local command exe
  command=$(sed -n 's/^ *QuietUninstallString *REG_SZ *//p' "$scratch/key")
  exe=$(sed -n 's/^"\([^"]*\)".*/\1/p' <<<"$command")
  # shellcheck disable=SC2086 # the switches after the quoted program
  wine "$exe" ${command#\""$exe"\"} "$@" || fail "the silent uninstall's exit status"
  wine_idle
}

# uninstall.exe started from the game's folder with no switch but /S and those given, as a player
# may: it finds the per-user install by itself.
uninstall_from_folder() {
  wine "$win_dir\\uninstall.exe" /S "$@" || fail "the silent uninstall's exit status"
  wine_idle
}

# Nothing is left of the game: no file or folder in its folder, no shortcut, no key.
check_removed() {
  local left=() f
  [ -d "$dir" ] && while IFS= read -r f; do left+=("$f"); done < <(cd "$dir" && find . -mindepth 1)
  [ -e "$menu" ] && left+=("$menu")
  [ -e "$desktop_link" ] && left+=("$desktop_link")
  if wine reg query "$hive\\$key" >/dev/null 2>&1; then left+=("$hive\\$key"); fi
  for f in "${left[@]}"; do fail "left after uninstalling: $f"; done
}

# The player's settings, as the game writes them.
write_settings() {
  mkdir -p "$settings"
  printf 'settings' >"$settings/QVX.cfg"
}

# The installed game as its Start menu entry starts it: the shortcut's target, from a working
# folder that is not the game's (the game finds data\ beside itself). The first run goes through
# config.exe's dialog (OK takes the display's own mode), then Up and Escape give the report. The
# choice lands in the player's folder, nothing beside the game. Wine's processes are ended after
# it, so the silent runs that follow have no display.
play_installed() {
  local name=installed dialog win
  rm -rf "$settings"
  start_xvfb
  mkdir -p "$scratch/elsewhere"
  (cd "$scratch/elsewhere" && exec "$wine_run" "$prefix" "$win_dir\tarnavel.exe" \
     >"$scratch/$name.out" 2>"$scratch/$name.err") &
  game=$!
  dialog=$(find_window "Display settings") || true
  if [ -z "$dialog" ]; then
    fail "$name" "the first run showed no configuration dialog"
  else
    xdotool windowfocus --sync "$dialog" key Return
    win=$(find_window '^Tarnavel 3D$') || true
    if [ -z "$win" ]; then
      fail "$name" "no game window after the dialog"
    else
      play_to_report "$name" "$win"
    fi
  fi
  [ "$game" -eq 0 ] || { kill "$game" 2>/dev/null; game_ended; }
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  unset DISPLAY
  [ "$(bytes_of "$settings/QVX.cfg" | wc -c)" = 26 ] ||
    fail "$name" "%LOCALAPPDATA%\\Tarnavel\\QVX.cfg is $(bytes_of "$settings/QVX.cfg")"
  [ -z "$(find "$scratch/elsewhere" -mindepth 1)" ] || fail "$name" "files in the working folder"
  [ ! -e "$dir/QVX.cfg" ] || fail "$name" "QVX.cfg beside the installed game"
}

# Played, then uninstalled: the settings stay, nothing else of the game.
install_mode per-user
install
check_installed
play_installed
uninstall_from_entry
check_removed
[ -d "$dir" ] && fail "the game's folder is left"
[ -f "$settings/QVX.cfg" ] || fail "the settings folder's QVX.cfg was removed"

# Uninstalled from its folder with /REMOVESETTINGS: nothing stays.
install
check_installed
write_settings
uninstall_from_folder /REMOVESETTINGS
check_removed
[ -d "$dir" ] && fail "the game's folder is left"
[ -e "$settings" ] && fail "the settings folder is left"

# Upgraded: the next version over a per-user install, told nothing of the mode; the player's
# settings stay, one entry under HKCU says the new version.
install_mode per-user
install
write_settings
upgrade
version=$next_version check_installed
[ -f "$settings/QVX.cfg" ] || fail "the upgrade removed the settings"
uninstall_from_folder /REMOVESETTINGS
check_removed

# Repaired: a per-user install whose programs and uninstaller were deleted by hand, its entry
# left, installed over: whole again, and the entry's uninstall leaves nothing.
install
rm "$dir/tarnavel.exe" "$dir/uninstall.exe" "$dir/data/Font.txt"
install
check_installed
uninstall_from_entry
check_removed
[ -d "$dir" ] && fail "the game's folder is left"

# Per machine: Program Files, the Start menu and desktop of every user, HKLM; uninstalled as the
# entry says, nothing is left.
install_mode per-machine
install
check_installed
uninstall_from_entry
check_removed
[ -d "$dir" ] && fail "the game's folder is left"

# Into a folder of the player's own that already holds their files: the game beside them, and
# after the uninstall their files and folders, nothing of the game's.
games='C:\Games'
sort - "$scratch/expected" <<<$'data/keep.txt\nnotes.txt' >"$scratch/expected_with_theirs"
# The player's two files are there, holding what they held.
check_theirs() {
  [ "$(cat "$dir/data/keep.txt" 2>/dev/null)" = keep ] || fail "$mode: data\\keep.txt is gone"
  [ "$(cat "$dir/notes.txt" 2>/dev/null)" = notes ] || fail "$mode: notes.txt is gone"
}
for mode in per-user per-machine; do
  install_mode "$mode"
  win_dir=$games dir=$(unix_path "$games")
  rm -rf "$dir"
  mkdir -p "$dir/data"
  printf keep >"$dir/data/keep.txt"
  printf notes >"$dir/notes.txt"
  wine "$setup" /S "$switch" "/D=$games" || fail "$mode: the silent install's exit status"
  wine_idle
  expected_files=$scratch/expected_with_theirs check_installed
  check_theirs
  uninstall_from_entry
  check_theirs
  left=$(cd "$dir" 2>/dev/null && find . -mindepth 1 | sort | tr '\n' ' ')
  [ "$left" = "./data ./data/keep.txt ./notes.txt " ] ||
    fail "$mode: left in $games after uninstalling: $left"
  rm -rf "$dir"
  check_removed
done

# No elevation asked of Windows by the installer itself: a per-machine install elevates on its
# own when it needs to (Wine runs every program as an administrator, so that step is not run
# here).
grep -aqF 'requestedExecutionLevel level="asInvoker"' "$setup" ||
  fail "the installer's manifest asks for elevation: $(grep -aoE 'requestedExecutionLevel level="[a-zA-Z]*"' "$setup")"

[ "$status" -eq 0 ] &&
  echo "installer: per user, played, with and without the settings, upgraded, repaired, per machine, into a folder of the player's own in both modes, unelevated: ok"
exit "$status"
