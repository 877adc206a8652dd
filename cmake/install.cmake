# Installs everything beyond the executables so that the tool sits on a Linux desktop like any
# other program. Included from the top-level CMakeLists.txt after project(); the executables are
# installed there.
#
#   ${CMAKE_INSTALL_DATADIR}/fenrola04/manual       fenrola04_{en,cs,de}.html (Help > Contents)
#   ${CMAKE_INSTALL_DOCDIR}                         fenrola04_{en,cs,de}.md (their sources)
#   ${CMAKE_INSTALL_DATADIR}/applications           fenrola04.desktop
#   ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps   fenrola04.svg
#   ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps      fenrola04.png
#   ${CMAKE_INSTALL_DATADIR}/metainfo               <AppStream id>.metainfo.xml
#   ${CMAKE_INSTALL_MANDIR}/man1                    fenrola04.1, fenrola04-cli.1, fenrola04-sim.1
#   ${CMAKE_INSTALL_DATADIR}/bash-completion/completions   fenrola04-cli
#
# The manuals the program opens live under share/fenrola04, not share/doc: a system may leave out
# share/doc of everything it installs, and the program must work without it.
# The HTML manuals are kept in the source tree next to their Markdown sources; after editing a
# manual, run doc/manual/build.sh. fenrola04.png is fenrola04.svg drawn at 64 x 64 pixels
# (for example: rsvg-convert -w 64 -h 64 fenrola04.svg -o fenrola04.png).

include(GNUInstallDirs)

get_filename_component(FENROLA_SOURCE_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(FENROLA_MANUAL_SOURCE_DIR "${FENROLA_SOURCE_ROOT}/doc/manual")
set(FENROLA_PACKAGING_DIR "${FENROLA_SOURCE_ROOT}/packaging")
set(FENROLA_MANUAL_INSTALL_DIR "${CMAKE_INSTALL_DATADIR}/fenrola04/manual")

foreach(language IN ITEMS en cs de)
  install(FILES "${FENROLA_MANUAL_SOURCE_DIR}/fenrola04_${language}.html"
          DESTINATION ${FENROLA_MANUAL_INSTALL_DIR} COMPONENT manual)
  install(FILES "${FENROLA_MANUAL_SOURCE_DIR}/fenrola04_${language}.md"
          DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT manual)
endforeach()

install(FILES "${FENROLA_PACKAGING_DIR}/fenrola04.desktop"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT desktop)

install(FILES "${FENROLA_PACKAGING_DIR}/fenrola04.svg"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        COMPONENT desktop)

install(FILES "${FENROLA_PACKAGING_DIR}/fenrola04.png"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps
        COMPONENT desktop)

# The AppStream id is the reversed domain of the maintainer's address (cmake/package.cmake) and
# names the installed file; appstreamcli validate refuses a file named otherwise.
set(FENROLA_APPSTREAM_ID example.c_seed_4d2ee0b3.fenrola04)
install(FILES "${FENROLA_PACKAGING_DIR}/fenrola04.metainfo.xml"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        RENAME ${FENROLA_APPSTREAM_ID}.metainfo.xml
        COMPONENT desktop)

install(FILES "${FENROLA_PACKAGING_DIR}/fenrola04-cli.bash-completion"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME fenrola04-cli
        COMPONENT desktop)

# Manual pages go in compressed, as Debian's man expects them; gzip -n keeps the name and time
# out, so that two builds give the same bytes.
find_program(FENROLA_GZIP gzip)
foreach(page IN ITEMS fenrola04.1 fenrola04-cli.1 fenrola04-sim.1)
  set(source "${FENROLA_PACKAGING_DIR}/man/${page}")
  if(FENROLA_GZIP)
    set(packed "${CMAKE_BINARY_DIR}/man/${page}.gz")
    add_custom_command(OUTPUT ${packed}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
                       COMMAND sh -c "'${FENROLA_GZIP}' -9nc < '${source}' > '${packed}'"
                       DEPENDS ${source}
                       VERBATIM)
    list(APPEND FENROLA_PACKED_MAN_PAGES ${packed})
    install(FILES ${packed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT manual)
  else()
    install(FILES ${source} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT manual)
  endif()
endforeach()
if(FENROLA_PACKED_MAN_PAGES)
  add_custom_target(fenrola_man_pages ALL DEPENDS ${FENROLA_PACKED_MAN_PAGES})
endif()
