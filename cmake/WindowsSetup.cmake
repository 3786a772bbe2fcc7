# The Windows build's set-up before the game's sources, included by the top CMakeLists.txt when
# cross-compiling with mingw-w64 (the `windows` preset, `make windows`): tarnavel.exe on the
# native Win32 backend (platform/win32) with data/ beside it. game/, model/, sound/ and app/ are
# the very sources of the Linux build; what is made on top of them is in cmake/Windows.cmake.

set(TARNAVEL_DESKTOP_BACKEND win32)
# The C library's reentrant localtime_r, as on Linux (mingw-w64 declares it on request).
add_compile_definitions(_POSIX_THREAD_SAFE_FUNCTIONS=200112L)

# What every target that includes <windows.h> or calls Windows links: <windows.h> without its
# rarely used parts and without the min and max macros, for Windows 10 and later; and the DLLs of
# Windows itself, the only ones linked dynamically.
add_library(tarnavel_windows_system INTERFACE)
target_compile_definitions(tarnavel_windows_system INTERFACE
  WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
target_link_libraries(tarnavel_windows_system INTERFACE
  opengl32 glu32 gdi32 user32 winmm shell32 ole32 uuid Threads::Threads)

# stb is header-only; Debian's libstb-dev keeps it under /usr/include/stb, outside the mingw-w64
# tree. A folder of the build that holds only a link to it lends the cross compiler those headers
# and no other host header.
set(_stb_headers ${CMAKE_BINARY_DIR}/stb_headers)
file(MAKE_DIRECTORY ${_stb_headers})
if(NOT EXISTS ${_stb_headers}/stb)
  file(CREATE_LINK /usr/include/stb ${_stb_headers}/stb SYMBOLIC)
endif()
include_directories(SYSTEM ${_stb_headers})

# What the host makes for this build: the asset generator's data/ and the desktop icon pictures
# come from a configured Linux build (`build/`, which `make windows` configures).
set(TARNAVEL_HOST_BUILD "${CMAKE_SOURCE_DIR}/build" CACHE PATH
  "A configured Linux build whose game_data and icon targets make data/ and the icon")
