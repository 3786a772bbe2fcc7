# Installing the game as Debian lays out games, and the Debian package (make install, make package).
# Below the prefix (/usr for the package, /usr/local for `make install`):
#
#   games/tarnavel, games/tarnavel-config  launchers: run the game / the configuration program in
#                                          the player's folder ($XDG_CONFIG_HOME/tarnavel)
#   lib/games/tarnavel/tarnavel, config, tarnavel_mode_guardian
#                                          the programs themselves (the game finds its
#                                          configuration program and its guardian beside itself)
#   share/games/tarnavel/data/             the generated models and textures
#   share/applications/org.tarnavel.Tarnavel.desktop    the menu entry
#   share/metainfo/org.tarnavel.Tarnavel.metainfo.xml   the software centres' entry (AppStream)
#   share/icons/hicolor/NxN/apps/tarnavel.png           the icon drawn from the models at build time
#   share/man/man6/tarnavel.6.gz, tarnavel-config.6.gz  the manual pages
#   share/doc/tarnavel/copyright, changelog.gz          the licence and the release history (the
#                                          package is native: built by the authors, its version the
#                                          project's, so its changelog is changelog.gz)
include(GNUInstallDirs)

# What the installation holds, as one target: the programs and data/ (play_programs), the icon and
# the compressed manual pages and changelog. Installing builds nothing itself: `make install` and
# `make package` build this target first, and CPack builds it (CPACK_INSTALL_COMMANDS below)
# rather than its default, every target of the build with the tests and benchmarks.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
add_custom_target(dist_programs)
add_dependencies(dist_programs play_programs icon install_documents)

set(TARNAVEL_APP_ID org.tarnavel.Tarnavel)
set(TARNAVEL_LAUNCHER_DIR games)
set(TARNAVEL_PROGRAM_DIR lib/games/tarnavel)
set(TARNAVEL_DATA_DIR ${CMAKE_INSTALL_DATADIR}/games/tarnavel)
set(TARNAVEL_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/tarnavel)
set(TARNAVEL_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)

# The project's version is the one place a release is named; the changelog and the metainfo must
# each describe it as their newest release, so a new version without its entries stops here.
file(STRINGS ${TARNAVEL_PACKAGING}/changelog _changelog_top LIMIT_COUNT 1)
if(NOT _changelog_top MATCHES "^tarnavel \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog begins with \"${_changelog_top}\"; its newest entry "
                      "must be for version ${PROJECT_VERSION}, the project's version")
endif()
# The release's date is the one on the newest changelog entry's closing line
# (" -- NAME <ADDRESS>  Sun, 13 Dec 2026 06:00:00 +0000"): the manual pages are configured with it
# as TARNAVEL_RELEASE_DATE (YYYY-MM-DD), and the metainfo's newest <release> must carry it.
file(STRINGS ${TARNAVEL_PACKAGING}/changelog _changelog_signed REGEX "^ -- " LIMIT_COUNT 1)
set(_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
set(_month -1)
if(_changelog_signed MATCHES
   ">  [A-Z][a-z][a-z], ([0-9]?[0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) [0-9:]+ [-+][0-9]+$")
  set(_day ${CMAKE_MATCH_1})
  set(_year ${CMAKE_MATCH_3})
  list(FIND _months "${CMAKE_MATCH_2}" _month)
endif()
if(_month EQUAL -1)
  message(FATAL_ERROR "the newest entry of packaging/changelog must close with a line such as "
                      "\" -- Name <address>  Sun, 13 Dec 2026 06:00:00 +0000\", "
                      "not \"${_changelog_signed}\"")
endif()
math(EXPR _month "${_month} + 1" OUTPUT_FORMAT DECIMAL)
string(LENGTH "${_day}" _day_digits)
if(_day_digits EQUAL 1)
  set(_day 0${_day})
endif()
if(_month LESS 10)
  set(_month 0${_month})
endif()
set(TARNAVEL_RELEASE_DATE ${_year}-${_month}-${_day})
file(READ ${TARNAVEL_PACKAGING}/${TARNAVEL_APP_ID}.metainfo.xml _metainfo)
if(NOT _metainfo MATCHES "<releases>[ \n]*<release version=\"${PROJECT_VERSION}\"")
  message(FATAL_ERROR "the first <release> of packaging/${TARNAVEL_APP_ID}.metainfo.xml must be "
                      "version ${PROJECT_VERSION}, the project's version")
endif()
set(_dated "<release version=\"${PROJECT_VERSION}\" date=\"${TARNAVEL_RELEASE_DATE}\"")
if(NOT _metainfo MATCHES "<releases>[ \n]*${_dated}")
  message(FATAL_ERROR "the first <release> of packaging/${TARNAVEL_APP_ID}.metainfo.xml must be "
                      "dated ${TARNAVEL_RELEASE_DATE}, the date of the newest changelog entry")
endif()

install(TARGETS tarnavel config tarnavel_mode_guardian RUNTIME DESTINATION ${TARNAVEL_PROGRAM_DIR})
install(DIRECTORY ${CMAKE_BINARY_DIR}/data/ DESTINATION ${TARNAVEL_DATA_DIR}/data
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
        PATTERN .generated EXCLUDE)  # the build's stamp, not data
install(FILES ${TARNAVEL_PACKAGING}/${TARNAVEL_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${TARNAVEL_PACKAGING}/${TARNAVEL_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${TARNAVEL_ICON_DIR} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${TARNAVEL_PACKAGING}/copyright DESTINATION ${TARNAVEL_DOC_DIR})

# The manual pages carry the version and the release date; they and the changelog are installed
# compressed the way Debian wants them (gzip -9, no name or time stamp inside, so the package
# builds reproducibly).
set(_compressed)
foreach(page tarnavel tarnavel-config)
  configure_file(${TARNAVEL_PACKAGING}/man/${page}.6.in ${CMAKE_BINARY_DIR}/man/${page}.6 @ONLY)
  list(APPEND _compressed ${CMAKE_BINARY_DIR}/man/${page}.6.gz)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/${page}.6.gz
    COMMAND gzip -9nkf ${page}.6
    DEPENDS ${CMAKE_BINARY_DIR}/man/${page}.6
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/man
    VERBATIM)
  install(FILES ${CMAKE_BINARY_DIR}/man/${page}.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endforeach()
list(APPEND _compressed ${CMAKE_BINARY_DIR}/doc/changelog.gz)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/doc)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog.gz
  COMMAND sh -c "gzip -9n < \"$0\" > changelog.gz" ${TARNAVEL_PACKAGING}/changelog
  DEPENDS ${TARNAVEL_PACKAGING}/changelog
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/doc
  VERBATIM)
install(FILES ${CMAKE_BINARY_DIR}/doc/changelog.gz DESTINATION ${TARNAVEL_DOC_DIR})
add_custom_target(install_documents ALL DEPENDS ${_compressed})

# The launchers know the programs and the data by their place relative to games/.
file(RELATIVE_PATH LAUNCHER_TO_PREFIX /prefix/${TARNAVEL_LAUNCHER_DIR} /prefix)
set(PROGRAM_DIR ${TARNAVEL_PROGRAM_DIR})
set(DATA_DIR ${TARNAVEL_DATA_DIR})
foreach(launcher tarnavel tarnavel-config)
  if(launcher STREQUAL "tarnavel")
    set(PROGRAM tarnavel)
  else()
    set(PROGRAM config)
  endif()
  configure_file(${TARNAVEL_PACKAGING}/tarnavel.in
                 ${CMAKE_BINARY_DIR}/launchers/${launcher} @ONLY)
  install(PROGRAMS ${CMAKE_BINARY_DIR}/launchers/${launcher} DESTINATION ${TARNAVEL_LAUNCHER_DIR})
endforeach()

# make package: a .deb whose dependencies dpkg-shlibdeps reads from the programs.
# The maintainer is whoever builds the package for a distribution: set it with
# -DTARNAVEL_PACKAGE_MAINTAINER="Name <address>". The default is the authors at a well-formed
# address on a domain reserved for examples (lintian accepts it; it only refuses hosts such as
# localhost): the project has no public home yet, and a made-up real domain would send mail
# to strangers.
set(TARNAVEL_PACKAGE_MAINTAINER "The Tarnavel 3D authors <tarnavel@example.org>" CACHE STRING
    "The Debian package's Maintainer field: \"Name <address>\"")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarnavel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${TARNAVEL_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TARNAVEL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small 3D downhill skiing game")
# The long description; CPack puts the summary above it and indents each line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Steer a skier down an endless forest slope along a winding piste; hitting a\ntree knocks the skier over. Plays full screen or in a window, with the\nkeyboard or a game pad.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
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
set(CPACK_INSTALL_COMMANDS "${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target dist_programs")
include(CPack)
