# What the Windows build makes on top of the game's sources, included by the top CMakeLists.txt
# when cross-compiling with mingw-w64 (the `windows` preset, `make windows`; its set-up before
# the sources is cmake/WindowsSetup.cmake): tarnavel.exe's resources, config.exe, data/, the zip,
# the installer and the tests that run under Wine.

# tarnavel.exe's resources (platform/win32/resources): the game's icon, made from the Linux
# build's desktop icon pictures; the manifest (Windows 10 and 11, per-monitor DPI awareness); the
# version, from project().
enable_language(RC)
set(TARNAVEL_VERSION_QUAD "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
string(REPLACE "." "," TARNAVEL_VERSION_COMMAS "${TARNAVEL_VERSION_QUAD}")
set(_resources ${CMAKE_SOURCE_DIR}/platform/win32/resources)
set(TARNAVEL_ICON_FILE ${CMAKE_BINARY_DIR}/tarnavel.ico)
set(TARNAVEL_MANIFEST_FILE ${CMAKE_BINARY_DIR}/tarnavel.manifest)
configure_file(${_resources}/tarnavel.manifest ${TARNAVEL_MANIFEST_FILE} @ONLY)
configure_file(${_resources}/tarnavel.rc.in ${CMAKE_BINARY_DIR}/tarnavel.rc @ONLY)
set(_icon_pictures)
foreach(size 48 64 128 256)
  list(APPEND _icon_pictures
    ${size}:${TARNAVEL_HOST_BUILD}/icons/hicolor/${size}x${size}/apps/tarnavel.png)
endforeach()
# What the Windows build takes from the Linux build (TARNAVEL_HOST_BUILD): the icon's pictures,
# data/, and the Linux config and game that the tests compare config.exe and the first start
# with. One call builds them all: two builds of one folder at once would race each other.
add_custom_target(host_build
  COMMAND ${CMAKE_COMMAND} --build ${TARNAVEL_HOST_BUILD} --target icon game_data config tarnavel
  COMMENT "Building what the Windows build takes from ${TARNAVEL_HOST_BUILD}"
  VERBATIM)
add_custom_command(OUTPUT ${TARNAVEL_ICON_FILE}
  COMMAND bash ${_resources}/make_icon.sh ${TARNAVEL_ICON_FILE} ${_icon_pictures}
  DEPENDS ${_resources}/make_icon.sh
  COMMENT "Making the game's icon from ${TARNAVEL_HOST_BUILD}/icons"
  VERBATIM)
add_custom_target(windows_icon DEPENDS ${TARNAVEL_ICON_FILE})
add_dependencies(windows_icon host_build)
target_sources(tarnavel PRIVATE ${CMAKE_BINARY_DIR}/tarnavel.rc)
set_source_files_properties(${CMAKE_BINARY_DIR}/tarnavel.rc TARGET_DIRECTORY tarnavel
  PROPERTIES OBJECT_DEPENDS "${TARNAVEL_ICON_FILE};${TARNAVEL_MANIFEST_FILE}")
add_dependencies(tarnavel windows_icon)

# config.exe, the configuration program, beside tarnavel.exe, with the same icon.
add_subdirectory(tools/config)

# data/: the asset generator is a host program, so the models and textures are made by the
# Linux build (TARNAVEL_HOST_BUILD, `build/` by default, configured by `make windows`) and
# copied beside tarnavel.exe. They are the same bytes on both systems.
add_custom_target(game_data ALL
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${TARNAVEL_HOST_BUILD}/data ${CMAKE_BINARY_DIR}/data
  COMMENT "Copying the game's models and textures from ${TARNAVEL_HOST_BUILD}/data"
  VERBATIM)
add_dependencies(game_data host_build)

# The zip a player downloads: Tarnavel3D-<version>-win64/ with tarnavel.exe, config.exe, data/
# and the licence. No QVX.cfg: the first start runs config.exe, whose dialog asks the player for
# the display mode, as the game does everywhere.
set(TARNAVEL_ZIP_NAME Tarnavel3D-${PROJECT_VERSION}-win64)
set(_stage ${CMAKE_BINARY_DIR}/zip/${TARNAVEL_ZIP_NAME})
set(TARNAVEL_ZIP ${CMAKE_BINARY_DIR}/${TARNAVEL_ZIP_NAME}.zip)
add_custom_command(OUTPUT ${TARNAVEL_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/zip
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_stage}/data
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:tarnavel> $<TARGET_FILE:config>
          ${CMAKE_SOURCE_DIR}/LICENSE ${_stage}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_BINARY_DIR}/data ${_stage}/data
  COMMAND ${CMAKE_COMMAND} -E rm -f ${_stage}/data/.generated
  COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR}/zip
          ${CMAKE_COMMAND} -E tar cf ${TARNAVEL_ZIP} --format=zip ${TARNAVEL_ZIP_NAME}
  DEPENDS tarnavel config game_data ${CMAKE_SOURCE_DIR}/LICENSE
  COMMENT "Packing ${TARNAVEL_ZIP_NAME}.zip"
  VERBATIM)
add_custom_target(windows_zip ALL DEPENDS ${TARNAVEL_ZIP})

# The installer (`make windows-installer`): Tarnavel3D-<version>-setup.exe, made by NSIS's
# makensis from packaging/windows/tarnavel.nsi with the very files of the zip, its warnings
# taken as errors. The version is project()'s, as the zip's.
find_program(TARNAVEL_MAKENSIS makensis)
if(NOT TARNAVEL_MAKENSIS)
  message(FATAL_ERROR "makensis not found: the installer needs NSIS (Debian: apt-get install nsis)")
endif()
set(_nsi ${CMAKE_SOURCE_DIR}/packaging/windows/tarnavel.nsi)
# tarnavel_add_installer(TARGET VERSION OUTFILE): the target that makes the installer OUTFILE of
# VERSION from the zip's files. The list of its data files, which the uninstaller removes one by
# one, is written beside it from the same staged folder (cmake/installer_data_files.cmake). The
# zip's and the icon's commands come along with the files it names; the target makes them first,
# or two targets building at once would each run them into the same folder.
set(_installer_data_files ${CMAKE_SOURCE_DIR}/cmake/installer_data_files.cmake)
function(tarnavel_add_installer target version outfile)
  get_filename_component(folder ${outfile} DIRECTORY)
  set(data_files ${folder}/Tarnavel3D-${version}-data-files.nsh)
  add_custom_command(OUTPUT ${outfile}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${CMAKE_COMMAND} -DSTAGE=${_stage} -DOUT=${data_files} -P ${_installer_data_files}
    COMMAND ${TARNAVEL_MAKENSIS} -V2 -WX -DVERSION=${version} -DSTAGE=${_stage}
            -DICON=${TARNAVEL_ICON_FILE} -DOUTFILE=${outfile} -DDATA_FILES=${data_files} ${_nsi}
    BYPRODUCTS ${data_files}
    DEPENDS ${TARNAVEL_ZIP} ${_nsi} ${TARNAVEL_ICON_FILE} ${_installer_data_files}
    COMMENT "Making the installer Tarnavel3D-${version}-setup.exe"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${outfile})
  add_dependencies(${target} windows_zip windows_icon)
endfunction()
set(TARNAVEL_INSTALLER ${CMAKE_BINARY_DIR}/Tarnavel3D-${PROJECT_VERSION}-setup.exe)
tarnavel_add_installer(windows_installer ${PROJECT_VERSION} ${TARNAVEL_INSTALLER})
# The same installer with the next patch version, for the test of an upgrade over this one.
math(EXPR _next_patch "${PROJECT_VERSION_PATCH} + 1")
set(TARNAVEL_NEXT_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${_next_patch})
set(TARNAVEL_NEXT_INSTALLER ${CMAKE_BINARY_DIR}/upgrade/Tarnavel3D-${TARNAVEL_NEXT_VERSION}-setup.exe)
tarnavel_add_installer(windows_installer_next ${TARNAVEL_NEXT_VERSION} ${TARNAVEL_NEXT_INSTALLER})

# The tests: GoogleTest built from Debian's sources (/usr/src/googletest, beside libgtest-dev)
# with this compiler, each test program run under Wine in a prefix of the build's own.
set(TARNAVEL_GTEST_SOURCE /usr/src/googletest/googletest CACHE PATH
  "GoogleTest's sources, built for Windows with the tests")
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
add_subdirectory(${TARNAVEL_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# GoogleTest's own code is not ours to warn about.
target_compile_options(gtest PRIVATE -w)
target_compile_options(gtest_main PRIVATE -w)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/scripts/wine_run.sh
  ${CMAKE_BINARY_DIR}/wine-prefix)
add_subdirectory(tests/windows)
