# `cmake --install BUILD --prefix P` lays out a self-contained Korvalen:
#   P/lib/korvalen/   the programs with drg.inx, dom.inx, auto.txt, korval.ini and the grouper's
#                     dictionaries beside them (the engine reads its tables from its own folder)
#   P/bin/            korval, Korvalener, inxtool, tabgrouper, korvalreport, medstat_gen as
#                     relative symbolic links into lib/korvalen/ (the program folder comes from
#                     /proc/self/exe, which resolves the link)
#   P/share/doc/korvalen/, P/share/man/man1/korval.1, P/share/applications/korvalener.desktop
# and CPack makes a Debian package of the same layout (scripts/package-deb.sh).
# The Windows build has its own layout: the zip of scripts/build-windows.sh.
if(WIN32)
  return()
endif()

include(GNUInstallDirs)
set(KORVAL_INSTALL_DIR lib/korvalen)

set(KORVAL_INSTALLED_PROGRAMS korval inxtool tabgrouper korvalreport medstat_gen)
if(TARGET Korvalener)
  list(APPEND KORVAL_INSTALLED_PROGRAMS Korvalener)
endif()
install(TARGETS ${KORVAL_INSTALLED_PROGRAMS} RUNTIME DESTINATION ${KORVAL_INSTALL_DIR})
install(FILES
  ${KORVAL_BIN_DIR}/drg.inx ${KORVAL_BIN_DIR}/dom.inx
  ${CMAKE_SOURCE_DIR}/data/config/auto.txt ${CMAKE_SOURCE_DIR}/data/config/korval.ini
  ${CMAKE_SOURCE_DIR}/data/grouper/swissin2009.dic ${CMAKE_SOURCE_DIR}/data/grouper/swissout2009.dic
  DESTINATION ${KORVAL_INSTALL_DIR})

# The links are relative, so that the tree works wherever it is unpacked (DESTDIR, dpkg -x).
foreach(program ${KORVAL_INSTALLED_PROGRAMS})
  install(CODE "
    set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
    file(MAKE_DIRECTORY \"\${bin}\")
    file(REMOVE \"\${bin}/${program}\")
    file(CREATE_LINK \"../${KORVAL_INSTALL_DIR}/${program}\" \"\${bin}/${program}\" SYMBOLIC)
    message(STATUS \"Linking: \${bin}/${program} -> ../${KORVAL_INSTALL_DIR}/${program}\")")
endforeach()

file(GLOB KORVAL_DOCS ${CMAKE_SOURCE_DIR}/doc/*.md ${CMAKE_SOURCE_DIR}/doc/*.png)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/korvalen)
install(FILES ${CMAKE_SOURCE_DIR}/data/README.md
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/korvalen RENAME README.data.md)
install(FILES ${KORVAL_DOCS} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/korvalen/doc)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/samples/
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/korvalen/samples)
install(FILES ${CMAKE_SOURCE_DIR}/doc/korval.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
if(TARGET Korvalener)
  install(FILES ${CMAKE_SOURCE_DIR}/frontend/korvalener.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
endif()

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvalen)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Korvalen")
set(CPACK_PACKAGE_CONTACT "Korvalen developers <korvalen@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Groups Swiss hospital discharge cases (DRG and SPG)")
set(CPACK_PACKAGE_DESCRIPTION
  "Korvalen groups Swiss hospital discharge cases: the console engine korval, the window program
Korvalener, the index tool inxtool, the stand-in grouper tabgrouper, the case-mix report
korvalreport and the generator medstat_gen, with demonstration tables that are not official.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsqlite3-0, libqt6widgets6, xdg-utils")
include(CPack)
