# Installs everything beyond the two executables so that the tool sits on a Linux desktop like any
# other program: the manuals, the menu entry and the icon. Included from the top-level
# CMakeLists.txt after project(); the executables are installed there.
#
#   ${CMAKE_INSTALL_DOCDIR}                         fenrola04_{en,cz,de}.html and .md (the manuals)
#   ${CMAKE_INSTALL_DATADIR}/applications           fenrola04.desktop
#   ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps   fenrola04.svg
#   ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps      fenrola04.png
#
# The HTML manuals are kept in the source tree next to their Markdown sources; after editing a
# manual, run doc/manual/build.sh. fenrola04.png is fenrola04.svg drawn at 64 x 64 pixels
# (for example: rsvg-convert -w 64 -h 64 fenrola04.svg -o fenrola04.png).

include(GNUInstallDirs)

get_filename_component(FENROLA_SOURCE_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(FENROLA_MANUAL_SOURCE_DIR "${FENROLA_SOURCE_ROOT}/doc/manual")
set(FENROLA_PACKAGING_DIR "${FENROLA_SOURCE_ROOT}/packaging")

set(FENROLA_MANUAL_FILES)
foreach(language IN ITEMS en cz de)
  foreach(extension IN ITEMS html md)
    list(APPEND FENROLA_MANUAL_FILES "${FENROLA_MANUAL_SOURCE_DIR}/fenrola04_${language}.${extension}")
  endforeach()
endforeach()

install(FILES ${FENROLA_MANUAL_FILES}
        DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT manual)

install(FILES "${FENROLA_PACKAGING_DIR}/fenrola04.desktop"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT desktop)

install(FILES "${FENROLA_PACKAGING_DIR}/fenrola04.svg"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        COMPONENT desktop)

install(FILES "${FENROLA_PACKAGING_DIR}/fenrola04.png"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps
        COMPONENT desktop)
