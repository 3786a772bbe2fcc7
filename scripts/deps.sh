#!/usr/bin/env bash
# Makes sure the Debian packages of one or more sets are installed, each set what one purpose
# needs; every Makefile target asks for its own:
#   play     configuring and building the game, config, the display-mode guardian and data/, and
#            running them (make play)
#   wayland  what SDL's native Wayland driver shows its boxes and title bars with
#            (SDL_VIDEODRIVER=wayland make play)
#   package  the installation and the Debian package: play, and the icon drawn offscreen, CPack's
#            tools (make install, make package)
#   windows  the Windows game and installer, cross-compiled, and Wine to run its tests (make
#            windows, make windows-installer)
#   web      the browser build's toolchain and the browser its tests run in
#   test     everything make test runs: all of the above but web, and the test tools
#
#   scripts/deps.sh SET [SET ...]     install what is missing (as root, with apt-get), or print
#                                     the one command that does (otherwise)
#   scripts/deps.sh --list SET [...]  print the sets' Debian packages, one a line; install nothing
#
# On a system without apt-get (Fedora, Arch, openSUSE and their kin, told apart by os-release)
# it names that system's packages for the play set and prints the one command that installs
# them, without running it; the other sets are named for Debian only. TARNAVEL_OS_RELEASE names
# another os-release file (tests).
set -euo pipefail

# ---- The Debian sets ----

# Compilers and CMake; SDL2 and OpenGL through GLVND (libgl-dev, libglx-dev, libopengl-dev,
# libegl-dev: the libraries CMake's FindOpenGL finds) with GLU; libx11-dev: Xlib for the keys held
# at focus and the guardian; libxrandr-dev: the display-mode guardian; libstb-dev: the PNG
# writer of screenshots and the TrueType reader of the dialog and the asset generator;
# fonts-dejavu-core: the font the glyph texture is drawn from and the dialog writes with;
# xfonts-base: the core X fonts SDL draws its message boxes (the report) with (without them a
# server has none, and the boxes fail to open).
play=(
  build-essential cmake pkg-config
  libsdl2-dev libgl-dev libglx-dev libopengl-dev libegl-dev libglu1-mesa-dev
  libx11-dev libxrandr-dev
  libstb-dev fonts-dejavu-core xfonts-base
)

# zenity: with its Wayland driver SDL shows message boxes only through zenity;
# libdecor-0-plugin-1-cairo: the title bar SDL draws for its windows there (the configuration
# dialog's); without it they have none, and every start says "No plugins found".
wayland=(zenity libdecor-0-plugin-1-cairo)

# libosmesa6-dev: the desktop icon is drawn from the game's models by Mesa's offscreen renderer;
# dpkg-dev and file: dpkg-shlibdeps, which finds the .deb's dependencies in the programs CPack
# picks out with file.
package=("${play[@]}" libosmesa6-dev dpkg-dev file)

# mingw-w64's posix-threads g++ (std::thread needs winpthreads) cross-compiles the game; the
# Windows build takes data/ and the icon's pictures from the Linux build (package); googletest:
# the GoogleTest sources its tests are compiled from; Wine runs them; nsis's makensis makes the
# installer.
windows=("${package[@]}" g++-mingw-w64-x86-64-posix googletest wine wine64 nsis)

# The browser build: Emscripten compiles the game to WebAssembly, Chromium (headless) plays it
# in the tests.
web=(emscripten chromium)

# What only the tests and the checks use, beside the sets above:
# clang and its runtimes: the sanitizer and fuzz builds; GoogleTest, Benchmark; assimp: the MS3D
# loader's peer; xvfb, xdotool, x11-xserver-utils, x11-utils, imagemagick: the end-to-end tests
# drive and look at real windows; xserver-xorg-core + xserver-xorg-video-dummy: the display-mode
# tests run Xorg with the dummy driver, a desktop with real modes; openbox: a window manager on it,
# which moves the focus between programs as a player's desktop does; weston, xwayland: the Wayland
# end-to-end tests run the game in a nested Weston; desktop-file-utils, lintian, appstream
# (appstreamcli), groff-base and man-db: the package test checks the menu entry, the .deb, the
# AppStream entry and the manual pages; pulseaudio, pulseaudio-utils: the sound tests play the
# game to a PulseAudio server of their own (a null sink) and record it with parec; sox: the
# spectrogram of a recorded run (scripts/listen.sh); xxd: the bytes of the QVX.cfg files
# config.exe's tests compare; clang-tidy, cppcheck: make tidy.
test_tools=(
  clang libclang-rt-dev
  libgtest-dev libgmock-dev libbenchmark-dev libassimp-dev
  xvfb xdotool x11-xserver-utils x11-utils imagemagick
  xserver-xorg-core xserver-xorg-video-dummy openbox weston xwayland
  desktop-file-utils lintian appstream groff-base man-db
  pulseaudio pulseaudio-utils sox xxd
  clang-tidy cppcheck
)
test=("${wayland[@]}" "${windows[@]}" "${test_tools[@]}")

# ---- The play set on other systems, by the names each distribution gives them ----
fedora_packages=(
  gcc-c++ cmake pkgconf-pkg-config
  SDL2-devel mesa-libGL-devel mesa-libGLU-devel libXrandr-devel libX11-devel stb-devel
  dejavu-sans-fonts xorg-x11-fonts-misc
)
arch_packages=(
  base-devel cmake pkgconf
  sdl2 mesa glu libxrandr libx11 stb
  ttf-dejavu xorg-fonts-misc
)
opensuse_packages=(
  gcc-c++ cmake pkgconf-pkg-config
  libSDL2-devel Mesa-libGL-devel glu-devel libXrandr-devel libX11-devel stb-devel
  dejavu-fonts xorg-x11-fonts-core
)

# The sets above, by the names of their arrays.
sets=(play wayland package windows web test)

usage() {
  echo "usage: scripts/deps.sh [--list] SET [SET ...]" >&2
  echo "  SET: ${sets[*]}" >&2
  exit 2
}

# Refuses, with the usage, a set that is none of those above.
check_sets() {
  local set
  for set in "$@"; do
    if [[ " ${sets[*]} " != *" $set "* ]]; then
      echo "scripts/deps.sh: no set called \"$set\"" >&2
      usage
    fi
  done
}

# The packages of the sets named in "$@", each once, in the order the sets give them.
packages_of() {
  local set name
  local -A seen=()
  for set in "$@"; do
    local -n members="$set"
    for name in "${members[@]}"; do
      [ -n "${seen[$name]:-}" ] && continue
      seen[$name]=1
      echo "$name"
    done
    unset -n members
  done
}

# Prints the install command for a system without apt-get, for the packages of the play set its
# own package query (when it has one) does not find; exits 1 when something is missing, 0
# otherwise. The other sets' tools are named for Debian only, which a line says when they are
# asked for.
other_system() {
  local os_release=${TARNAVEL_OS_RELEASE:-/etc/os-release}
  local id="" id_like=""
  if [ -r "$os_release" ]; then
    id=$(. "$os_release" && echo "${ID:-}")
    id_like=$(. "$os_release" && echo "${ID_LIKE:-}")
  fi
  local manager query wanted=()
  case " $id $id_like " in
    *" fedora "* | *" rhel "* | *" centos "*)
      manager="dnf install -y"; query="rpm -q"; wanted=("${fedora_packages[@]}") ;;
    *" arch "*)
      manager="pacman -S --needed"; query="pacman -Q"; wanted=("${arch_packages[@]}") ;;
    *" opensuse "* | *" suse "* | *" opensuse-tumbleweed "* | *" opensuse-leap "*)
      manager="zypper install -y"; query="rpm -q"; wanted=("${opensuse_packages[@]}") ;;
    *)
      echo "No apt-get, and ${id:-this system} (from $os_release) is not one whose package names" \
           "this script knows. Install the equivalents of these Debian packages:" >&2
      echo "  ${wanted_debian[*]}" >&2
      exit 1 ;;
  esac
  local missing=() p
  for p in "${wanted[@]}"; do
    if ! command -v "${query%% *}" >/dev/null 2>&1 || ! $query "$p" >/dev/null 2>&1; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && exit 0
  echo "Missing packages. Run:"
  echo "  sudo $manager ${missing[*]}"
  if [ "$*" != "play" ]; then
    echo "(Only playing's packages are named for ${id:-this system}; for the sets $*, install" \
         "the equivalents of: scripts/deps.sh --list $*)" >&2
  fi
  exit 1
}

list=0
if [ "${1:-}" = "--list" ]; then
  list=1
  shift
fi
[ $# -eq 0 ] && usage
check_sets "$@"
wanted_debian=()
mapfile -t wanted_debian < <(packages_of "$@")

if [ $list -eq 1 ]; then
  printf '%s\n' "${wanted_debian[@]}"
  exit 0
fi

# TARNAVEL_OS_RELEASE also stands for "no apt-get", so the other systems' branch can be tried here.
if [ -n "${TARNAVEL_OS_RELEASE:-}" ] || ! command -v apt-get >/dev/null 2>&1; then
  other_system "$@"
fi

missing=()
for p in "${wanted_debian[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing ($*): ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
else
  echo "Missing packages. Run:"
  echo "  sudo apt-get install -y ${missing[*]}"
  exit 1
fi
