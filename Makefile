# Thin front end over CMake and its presets (CMakePresets.json). Every target first makes sure
# the Debian packages it needs are there (the sets of scripts/deps.sh that DEPS_SETS names).
#   make         build everything into build/ (the `default` preset)
#   make play    build the game, config, the display-mode guardian and data/, start the game;
#                installs and looks for only what playing needs (the `play` preset)
#   make test    build and run every test (plain, the Windows build's under Wine,
#                AddressSanitizer+UBSan, ThreadSanitizer, fuzz smoke)
#   make bench   build and run the benchmarks
#   make asan / make tsan   sanitizer builds and their tests
#   make fuzz    run each libFuzzer target for FUZZ_SECONDS (default 600)
#   make sanitize-session   the game under AddressSanitizer and ThreadSanitizer, each playing a
#                scripted 20-second session on Xvfb; fails on any sanitizer report
#   make tidy    clang-tidy (.clang-tidy) and cppcheck over every source of the build; fails on any finding
#   make install install the game under PREFIX (default /usr/local), staged under DESTDIR if given
#   make package build the Debian package (build/tarnavel_*.deb) with CPack
#   make windows the Windows game, cross-compiled with mingw-w64: build-windows/tarnavel.exe,
#                data/ (made by the Linux build's asset generator) and the zip of both
#   make windows-installer   the Windows installer, build-windows/Tarnavel3D-<version>-setup.exe

# The `default` preset's folder; the preset names it, so it is not a setting here.
BUILD      := build
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=
FUZZ_SECONDS ?= 600
PREFIX     ?= /usr/local
DESTDIR    ?=

.PHONY: all deps configure configure-play configure-package build play play-build dist-build install package windows windows-installer test test-plain test-windows asan tsan fuzz fuzz-smoke bench sanitize-session tidy clean

all: build

# The package sets (scripts/deps.sh) each target needs, handed down to `deps` before it
# configures: the whole build's tests and tools unless a target says otherwise.
DEPS_SETS := test
play play-build: DEPS_SETS := play $(if $(filter wayland,$(SDL_VIDEODRIVER)),wayland)
install package dist-build: DEPS_SETS := package
windows windows-installer: DEPS_SETS := windows

deps:
	@scripts/deps.sh $(DEPS_SETS)

# The whole build in build/, the same whoever configures it (make, an IDE, cmake --preset).
configure: deps
	@cmake --preset default $(CMAKE_ARGS) >/dev/null

# build/ for playing or for the installation only (the `play` and `package` presets): no tests
# or benchmarks, and none of their libraries looked for. A build/ already configured whole is
# kept whole: it holds all either of them builds, and configuring it down would only have the
# next `make test` configure it up again.
WHOLE_BUILD := $(shell grep -qs '^BUILD_TESTING:BOOL=ON' $(BUILD)/CMakeCache.txt && echo default)
configure-play: deps
	@cmake --preset $(or $(WHOLE_BUILD),play) $(CMAKE_ARGS) >/dev/null

configure-package: deps
	@cmake --preset $(or $(WHOLE_BUILD),package) $(CMAKE_ARGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Playing needs only the game, config, the guardian and data/ (the CMake target play_programs):
# no test, benchmark, fuzzer or tool is built first.
play-build: configure-play
	@cmake --build $(BUILD) -j $(JOBS) --target play_programs

play: play-build
	@scripts/play.sh $(BUILD)

# What the installation holds (the CMake target dist_programs): the programs and data, the icon,
# the manual pages and changelog.
dist-build: configure-package
	@cmake --build $(BUILD) -j $(JOBS) --target dist_programs

install: dist-build
	DESTDIR='$(DESTDIR)' cmake --install $(BUILD) --prefix '$(PREFIX)'

package: dist-build
	cd $(BUILD) && cpack -G DEB

# The Windows build's data/ and icon come from the Linux build's asset generator and icon
# drawing, hence the installation's configuration of build/.
windows: configure-package
	@cmake --preset windows >/dev/null
	@cmake --build --preset windows -j $(JOBS)

windows-installer: configure-package
	@cmake --preset windows >/dev/null
	@cmake --build --preset windows --target windows_installer -j $(JOBS)

test-plain: build
	ctest --preset default -j $(JOBS)

# The sanitizer and fuzz builds are CMake presets (CMakePresets.json): their settings live there.
asan: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

tsan: deps
	@cmake --preset tsan >/dev/null
	@cmake --build --preset tsan -j $(JOBS)
	ctest --preset tsan -j $(JOBS)

fuzz-build: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)

sanitize-session: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS) --target tarnavel game_data config
	@scripts/play_session.sh build-asan 20
	@cmake --preset tsan >/dev/null
	@cmake --build --preset tsan -j $(JOBS) --target tarnavel game_data config
	@scripts/play_session.sh build-tsan 20

fuzz: fuzz-build
	@scripts/fuzz.sh build-fuzz $(FUZZ_SECONDS)

fuzz-smoke: fuzz-build
	@scripts/fuzz.sh build-fuzz 20

# The Windows build and its suites under Wine; skipped without mingw-w64 or Wine, failing instead
# under TARNAVEL_REQUIRE_ALL (scripts/windows_tests.sh).
test-windows: configure
	@scripts/windows_tests.sh $(JOBS)

test: test-plain test-windows asan tsan sanitize-session fuzz-smoke

bench: build
	@scripts/bench.sh $(BUILD)

# Both read the compile database CMake writes at configure time; nothing needs building first.
# Every source of this checkout the build compiles, whichever folder it is in (a list of folders
# once left sound/ out); tests/scripts/tidy_sources_test.sh checks the pattern against the database.
TIDY_SOURCES = ^$(CURDIR)/
tidy: configure
	run-clang-tidy -p $(BUILD) -j $(JOBS) -quiet '$(TIDY_SOURCES)'
	@mkdir -p $(BUILD)/cppcheck
	cppcheck --project=$(abspath $(BUILD))/compile_commands.json --file-filter='$(CURDIR)/*' \
	  --library=googletest --library=sdl --library=opengl --library=posix \
	  --enable=warning,performance,portability --inline-suppr --error-exitcode=1 --quiet \
	  --cppcheck-build-dir=$(abspath $(BUILD))/cppcheck -j $(JOBS)

clean:
	rm -rf build build-asan build-tsan build-fuzz build-windows
