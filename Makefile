# Thin front end over CMake and its presets (CMakePresets.json). Every target first makes sure
# the Debian packages are there.
#   make         build everything into build/ (the `default` preset)
#   make play    build the game, config, the display-mode guardian and data/, start the game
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

.PHONY: all deps configure build play play-build dist-build install package windows windows-installer test test-plain test-windows asan tsan fuzz fuzz-smoke bench sanitize-session tidy clean

all: build

deps:
	@scripts/deps.sh

# One configuration of build/, the same whoever configures it (make, an IDE, cmake --preset).
configure: deps
	@cmake --preset default $(CMAKE_ARGS) >/dev/null

build: configure
	@cmake --build --preset default -j $(JOBS)

# Playing needs only the game, config, the guardian and data/ (the CMake target play_programs):
# no test, benchmark, fuzzer or tool is built first.
play-build: configure
	@cmake --build --preset default -j $(JOBS) --target play_programs

play: play-build
	@scripts/play.sh $(BUILD)

# What the installation holds (the CMake target dist_programs): the programs and data, the icon,
# the manual pages and changelog.
dist-build: configure
	@cmake --build --preset default -j $(JOBS) --target dist_programs

install: dist-build
	DESTDIR='$(DESTDIR)' cmake --install $(BUILD) --prefix '$(PREFIX)'

package: dist-build
	cd $(BUILD) && cpack -G DEB

# The Windows build's data/ comes from the Linux build's asset generator, hence `configure`.
windows: configure
	@cmake --preset windows >/dev/null
	@cmake --build --preset windows -j $(JOBS)

windows-installer: configure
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
	@cmake --build --preset asan -j $(JOBS) --target tarnavel game_data
	@scripts/play_session.sh build-asan 20
	@cmake --preset tsan >/dev/null
	@cmake --build --preset tsan -j $(JOBS) --target tarnavel game_data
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
