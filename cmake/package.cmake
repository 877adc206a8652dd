# The Debian package, made by CPack's DEB generator from the install rules (cmake/install.cmake and
# the executables'): in a configured build directory,
#
#   cpack --config build/CPackConfig.cmake -B build     -> build/fenrola04_<version>_<arch>.deb
#
# (scripts/package.sh does both steps). The binaries go in stripped. The shared libraries the
# binaries link are found by dpkg-shlibdeps (Debian's Qt 6 libraries, with their versions); what
# Qt loads at run time as a plug-in (the window system, the SQLite driver of the history) is named
# here, as no linker sees it.

set(FENROLA_PACKAGE_MAINTAINER
    "Fenrola 04 maintainers <maintainers@users.noreply.c-seed-4d2ee0b3.example>"
    CACHE STRING "Maintainer field of the Debian package: Name <address>")

# Files a Debian package carries in its documentation folder, whatever installs them.
install(FILES "${FENROLA_PACKAGING_DIR}/copyright" DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT desktop)
if(FENROLA_GZIP)
  set(packed_changelog "${CMAKE_BINARY_DIR}/changelog.gz")
  add_custom_command(OUTPUT ${packed_changelog}
                     COMMAND sh -c "'${FENROLA_GZIP}' -9nc < '${FENROLA_PACKAGING_DIR}/changelog' > '${packed_changelog}'"
                     DEPENDS ${FENROLA_PACKAGING_DIR}/changelog
                     VERBATIM)
  add_custom_target(fenrola_changelog ALL DEPENDS ${packed_changelog})
  install(FILES ${packed_changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT desktop)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME fenrola04)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${FENROLA_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "programmer and monitor for the Fenrola 04 motorcycle ignition unit")
set(CPACK_PACKAGE_DESCRIPTION
    "Workshop tool for the Fenrola 04 ignition and fuel-injection control unit of
motorcycles, connected over a serial line (57600 baud). It reads the unit's
parameter set, edits the advance curve, fuel maps and settings, programs the
set back with verification, starts from the defaults of 29 motorcycle types,
keeps sets in *.ign files, watches the engine live, records ride logs and
corrects the fuel maps from the lambda probe while the engine runs.
.
The package holds the window (fenrola04, Czech, English and German), the
command-line tool (fenrola04-cli) and a simulated unit on a pseudo-terminal
(fenrola04-sim), with their manuals.")
set(CPACK_STRIP_FILES TRUE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6sql6-sqlite")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libqt6sql6-psql")
# Directories inside the package belong to root and are 0755 whatever the build's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
