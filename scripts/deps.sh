#!/usr/bin/env bash
# Makes sure the Debian packages the game, its tools and its tests need are installed.
# As root it installs what is missing with apt-get; otherwise it prints the one command to run.
set -euo pipefail

# xfonts-base: SDL draws its message boxes with core X fonts, and Xvfb without them has none
# (apt only recommends them), so the report and error boxes would fail to open.
# xserver-xorg-core + xserver-xorg-video-dummy: the display-mode tests run Xorg with the dummy
# driver, a desktop with real modes; libxrandr-dev: the display-mode guardian.
# dpkg-dev: dpkg-shlibdeps, which finds the .deb's dependencies (make package);
# desktop-file-utils: desktop-file-validate for the menu entry's test.
# zenity: with its Wayland driver SDL shows message boxes only through zenity.
# libdecor-0-plugin-1-cairo: the title bar SDL draws for its windows there (the configuration
# dialog's); without it they have none, and every start says "No plugins found".
# weston, xwayland: the Wayland end-to-end tests run the game in a nested Weston.
# pulseaudio, pulseaudio-utils: the sound tests play the game to a PulseAudio server of their own
# (a null sink) and record it with parec; sox: the spectrogram of a recorded run (make listen).
packages=(
  build-essential cmake pkg-config clang libclang-rt-dev
  libsdl2-dev libgl1-mesa-dev libglu1-mesa-dev libosmesa6-dev libegl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xfonts-base xdotool x11-xserver-utils x11-utils imagemagick
  xserver-xorg-core xserver-xorg-video-dummy libxrandr-dev
  libstb-dev libassimp-dev fonts-dejavu-core
  clang-tidy cppcheck
  dpkg-dev desktop-file-utils
  zenity libdecor-0-plugin-1-cairo weston xwayland
  pulseaudio pulseaudio-utils sox
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
else
  echo "Missing packages. Run:"
  echo "  sudo apt-get install -y ${missing[*]}"
  exit 1
fi
