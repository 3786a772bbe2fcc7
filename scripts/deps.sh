#!/usr/bin/env bash
# Makes sure the Debian packages the game, its tools and its tests need are installed.
# As root it installs what is missing with apt-get; otherwise it prints the one command to run.
# On a system without apt-get (Fedora, Arch, openSUSE and their kin, told apart by os-release)
# it names that system's packages for building and playing and prints the one command that
# installs them, without running it. TARNAVEL_OS_RELEASE names another os-release file (tests).
# `deps.sh --list` prints the Debian packages, one a line, and installs nothing.
set -euo pipefail

# The packages that building (configuring includes the tests, benchmarks and the offscreen
# renderer) and playing need, by the names each distribution gives them. Fonts: the dialog's
# (DejaVu) and the core X fonts SDL draws its message boxes with; zenity: the boxes under Wayland.
fedora_packages=(
  gcc-c++ cmake pkgconf-pkg-config
  SDL2-devel mesa-libGL-devel mesa-libGLU-devel mesa-libOSMesa-devel libXrandr-devel libX11-devel
  gtest-devel gmock-devel google-benchmark-devel assimp-devel stb-devel
  dejavu-sans-fonts xorg-x11-fonts-misc zenity
)
arch_packages=(
  base-devel cmake pkgconf
  sdl2 mesa glu libxrandr libx11
  gtest benchmark assimp stb
  ttf-dejavu xorg-fonts-misc zenity
)
opensuse_packages=(
  gcc-c++ cmake pkgconf-pkg-config
  libSDL2-devel Mesa-libGL-devel glu-devel libOSMesa-devel libXrandr-devel libX11-devel
  googletest-devel googlemock-devel benchmark-devel assimp-devel stb-devel
  dejavu-fonts xorg-x11-fonts-core zenity
)

# Prints the install command for a system without apt-get, for the packages its own package
# query (when it has one) does not find; exits 1 when something is missing, 0 otherwise.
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
      echo "  ${packages[*]}" >&2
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
  exit 1
}

# xfonts-base: SDL draws its message boxes with core X fonts, and Xvfb without them has none
# (apt only recommends them), so the report and error boxes would fail to open.
# xserver-xorg-core + xserver-xorg-video-dummy: the display-mode tests run Xorg with the dummy
# driver, a desktop with real modes; libxrandr-dev: the display-mode guardian.
# The libraries the CMake files look for are named by the packages that hold what they find
# (libgl-dev, libglx-dev, libopengl-dev, libglu1-mesa-dev, libegl-dev: OpenGL through GLVND;
# libx11-dev: Xlib for the keys held at focus and the guardian).
# dpkg-dev: dpkg-shlibdeps, which finds the .deb's dependencies (make package);
# desktop-file-utils: desktop-file-validate for the menu entry's test.
# zenity: with its Wayland driver SDL shows message boxes only through zenity.
# libdecor-0-plugin-1-cairo: the title bar SDL draws for its windows there (the configuration
# dialog's); without it they have none, and every start says "No plugins found".
# weston, xwayland: the Wayland end-to-end tests run the game in a nested Weston.
# lintian, appstream (appstreamcli), groff-base and man-db: the package test checks the .deb,
# the AppStream entry and the manual pages with them.
# pulseaudio, pulseaudio-utils: the sound tests play the game to a PulseAudio server of their own
# (a null sink) and record it with parec; sox: the spectrogram of a recorded run (make listen).
packages=(
  build-essential cmake pkg-config clang libclang-rt-dev
  libsdl2-dev libgl-dev libglx-dev libopengl-dev libglu1-mesa-dev libosmesa6-dev libegl-dev
  libx11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xfonts-base xdotool x11-xserver-utils x11-utils imagemagick
  xserver-xorg-core xserver-xorg-video-dummy libxrandr-dev
  libstb-dev libassimp-dev fonts-dejavu-core
  clang-tidy cppcheck
  dpkg-dev desktop-file-utils
  zenity libdecor-0-plugin-1-cairo weston xwayland
  lintian appstream groff-base man-db
  pulseaudio pulseaudio-utils sox
)

# The Windows build and its tests: mingw-w64's posix-threads g++ (std::thread needs winpthreads)
# cross-compiles the game (make windows); Wine runs it and its tests here; xxd shows the bytes
# of the QVX.cfg files config.exe's tests compare; nsis's makensis makes the installer.
packages+=(g++-mingw-w64-x86-64-posix wine wine64 xxd nsis)

if [ "${1:-}" = "--list" ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

# TARNAVEL_OS_RELEASE also stands for "no apt-get", so the other systems' branch can be tried here.
if [ -n "${TARNAVEL_OS_RELEASE:-}" ] || ! command -v apt-get >/dev/null 2>&1; then
  other_system
fi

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
