# Installs everything beyond the executables so that the tool sits on a Linux desktop like any
# other program. Included from the top-level CMakeLists.txt after project(); the executables are
# installed there.
#
#   ${CMAKE_INSTALL_DATADIR}/fenrola04/manual       fenrola04_{en,cs,de}.html (Help > Contents)
#   ${CMAKE_INSTALL_DOCDIR}                         fenrola04_{en,cs,de}.md (their sources)
#   ${CMAKE_INSTALL_DATADIR}/applications           <AppStream id>.desktop
#   ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps   <AppStream id>.svg
#   ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps      <AppStream id>.png
#   ${CMAKE_INSTALL_DATADIR}/metainfo               <AppStream id>.metainfo.xml
#   ${CMAKE_INSTALL_DATADIR}/mime/packages          fenrola04.xml (the type of *.ign files)
#   ${CMAKE_INSTALL_MANDIR}/man1                    fenrola04.1, fenrola04-cli.1, fenrola04-sim.1
#   ${CMAKE_INSTALL_DATADIR}/bash-completion/completions   fenrola04-cli
#
# The manuals the program opens live under share/fenrola04, not share/doc: a system may leave out
# share/doc of everything it installs, and the program must work without it.
# The HTML manuals are kept in the source tree next to their Markdown sources; after editing a
# manual, run doc/manual/build.sh. The PNG icon is the SVG drawn at 64 x 64 pixels (for example:
# rsvg-convert -w 64 -h 64 cz.fenrola.fenrola04.svg -o cz.fenrola.fenrola04.png).
#
# The AppStream id is the project's own reverse-DNS name and never changes, so that software
# centres keep the tool's reviews and history; the desktop entry, the icon and the metadata are
# named after it, as AppStream asks.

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

set(FENROLA_APPSTREAM_ID cz.fenrola.fenrola04)

install(FILES "${FENROLA_PACKAGING_DIR}/${FENROLA_APPSTREAM_ID}.desktop"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT desktop)

install(FILES "${FENROLA_PACKAGING_DIR}/${FENROLA_APPSTREAM_ID}.svg"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        COMPONENT desktop)

install(FILES "${FENROLA_PACKAGING_DIR}/${FENROLA_APPSTREAM_ID}.png"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps
        COMPONENT desktop)

install(FILES "${FENROLA_PACKAGING_DIR}/${FENROLA_APPSTREAM_ID}.metainfo.xml"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        COMPONENT desktop)

# The MIME type of parameter files; Debian's shared-mime-info updates its database by a dpkg
# trigger on this folder, so the package needs no script of its own.
install(FILES "${FENROLA_PACKAGING_DIR}/fenrola04.xml"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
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
