# Installing the game like any desktop game, and the Debian package (make install, make package).
#
#   bin/tarnavel, bin/tarnavel-config    launchers: run the game / the configuration program in
#                                        the player's folder ($XDG_CONFIG_HOME/tarnavel)
#   lib/tarnavel/tarnavel, .../config    the programs themselves (the game finds its
#                                        configuration program beside itself)
#   share/tarnavel/data/                 the generated models and textures
#   share/applications/tarnavel.desktop  the menu entry
#   share/icons/hicolor/NxN/apps/tarnavel.png   the icon drawn from the models at build time
include(GNUInstallDirs)

# lib/tarnavel rather than the multiarch library folder: these are programs, not libraries.
set(TARNAVEL_PROGRAM_DIR lib/tarnavel)
set(TARNAVEL_DATA_DIR ${CMAKE_INSTALL_DATADIR}/tarnavel)

install(TARGETS tarnavel config tarnavel_mode_guardian RUNTIME DESTINATION ${TARNAVEL_PROGRAM_DIR})
install(DIRECTORY ${CMAKE_BINARY_DIR}/data/ DESTINATION ${TARNAVEL_DATA_DIR}/data
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/tarnavel.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${TARNAVEL_ICON_DIR} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# The launchers know the programs and the data by their place relative to bin/.
file(RELATIVE_PATH BIN_TO_PREFIX /prefix/${CMAKE_INSTALL_BINDIR} /prefix)
set(PROGRAM_DIR ${TARNAVEL_PROGRAM_DIR})
set(DATA_DIR ${TARNAVEL_DATA_DIR})
foreach(launcher tarnavel tarnavel-config)
  if(launcher STREQUAL "tarnavel")
    set(PROGRAM tarnavel)
  else()
    set(PROGRAM config)
  endif()
  configure_file(${CMAKE_SOURCE_DIR}/packaging/tarnavel.in
                 ${CMAKE_BINARY_DIR}/launchers/${launcher} @ONLY)
  install(PROGRAMS ${CMAKE_BINARY_DIR}/launchers/${launcher} DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()

# make package: a .deb whose dependencies dpkg-shlibdeps reads from the programs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarnavel)
set(CPACK_PACKAGE_VERSION 1.0.0)
set(CPACK_PACKAGE_CONTACT "Tarnavel 3D team <tarnavel@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small 3D downhill skiing game")
# The long description; CPack puts the summary above it and indents each line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Steer a skier down an endless forest slope along a winding piste; hitting a\ntree knocks the skier over. Plays full screen or in a window, with the\nkeyboard or a game pad.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the programs do not link but need: libGL.so.1, which SDL opens at run time for its GLX
# context, the configuration dialog's font, and (recommended) the core X fonts SDL draws its
# message boxes (the report) with.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libgl1, fonts-dejavu-core | fonts-liberation | fonts-freefont-ttf")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xfonts-base")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
