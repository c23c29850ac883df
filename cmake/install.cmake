# `cmake --install BUILD --prefix P` lays out a self-contained Korvalen:
#   P/lib/korvalen/   the programs with drg.inx, dom.inx and the grouper's dictionaries beside them
#                     (the engine reads its tables from its own folder), and korval.ini and
#                     auto.txt as links to the settings folder
#   P/etc/korvalen/   korval.ini and auto.txt, the settings an administrator edits (/etc/korvalen/
#                     when P is /usr, as in the Debian package)
#   P/bin/            korval, Korvalener, inxtool, tabgrouper, korvalreport, korvalcheck, medstat_gen as
#                     relative symbolic links into lib/korvalen/ (the program folder comes from
#                     /proc/self/exe, which resolves the link)
#   P/share/doc/korvalen/ (with copyright and changelog.Debian.gz), P/share/man/man1/*.1.gz,
#   P/share/applications/korvalener.desktop
# and CPack makes a Debian package of the same layout (scripts/package-deb.sh).
# The Windows build has its own layout: the zip of scripts/build-windows.sh.
if(WIN32)
  return()
endif()

include(GNUInstallDirs)
set(KORVAL_INSTALL_DIR lib/korvalen)
set(KORVAL_DEBIAN_DIR ${CMAKE_SOURCE_DIR}/cmake/debian)
set(KORVAL_PACKAGE_FILES_DIR ${CMAKE_BINARY_DIR}/package-files)

set(KORVAL_INSTALLED_PROGRAMS korval inxtool tabgrouper korvalreport korvalcheck medstat_gen)
if(TARGET Korvalener)
  list(APPEND KORVAL_INSTALLED_PROGRAMS Korvalener)
endif()
install(TARGETS ${KORVAL_INSTALLED_PROGRAMS} RUNTIME DESTINATION ${KORVAL_INSTALL_DIR})
install(FILES
  ${KORVAL_BIN_DIR}/drg.inx ${KORVAL_BIN_DIR}/dom.inx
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

# The settings: korval.ini and auto.txt in the settings folder, which the installing prefix decides
# (/usr: /etc/korvalen, the package's conffiles; any other P: P/etc/korvalen). The installed engine
# reads them there first (common/program_layout.h); links in the program folder lead to them too,
# for the programs that look beside themselves.
# Links between top-level folders are absolute, as Debian's policy asks; within P relative.
install(CODE "
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    set(etc /etc/korvalen)
    set(target /etc/korvalen)
  else()
    set(etc \"\${CMAKE_INSTALL_PREFIX}/etc/korvalen\")
    set(target ../../etc/korvalen)
  endif()
  file(INSTALL ${CMAKE_SOURCE_DIR}/data/config/korval.ini ${CMAKE_SOURCE_DIR}/data/config/auto.txt
       DESTINATION \"\${etc}\")
  foreach(f korval.ini auto.txt)
    set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${KORVAL_INSTALL_DIR}/\${f}\")
    file(REMOVE \"\${link}\")
    file(CREATE_LINK \"\${target}/\${f}\" \"\${link}\" SYMBOLIC)
    message(STATUS \"Linking: \${link} -> \${target}/\${f}\")
  endforeach()")

# The manual pages and the package's changelog, compressed as Debian wants them: gzip -9 without
# a name or time stamp in the header, so that the same page gives the same bytes.
find_program(KORVAL_GZIP gzip REQUIRED)
set(KORVAL_MAN_PAGES korval korvalreport korvalcheck inxtool tabgrouper medstat_gen Korvalener)
set(KORVAL_PACKAGE_FILES)
foreach(page ${KORVAL_MAN_PAGES})
  set(out ${KORVAL_PACKAGE_FILES_DIR}/${page}.1.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KORVAL_PACKAGE_FILES_DIR}
    COMMAND ${KORVAL_GZIP} -9n -c ${CMAKE_SOURCE_DIR}/doc/${page}.1 > ${out}
    DEPENDS ${CMAKE_SOURCE_DIR}/doc/${page}.1)
  list(APPEND KORVAL_PACKAGE_FILES ${out})
endforeach()
set(KORVAL_CHANGELOG_GZ ${KORVAL_PACKAGE_FILES_DIR}/changelog.Debian.gz)
add_custom_command(OUTPUT ${KORVAL_CHANGELOG_GZ}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KORVAL_PACKAGE_FILES_DIR}
  COMMAND ${KORVAL_GZIP} -9n -c ${KORVAL_DEBIAN_DIR}/changelog > ${KORVAL_CHANGELOG_GZ}
  DEPENDS ${KORVAL_DEBIAN_DIR}/changelog)
add_custom_target(korval_package_files ALL DEPENDS ${KORVAL_PACKAGE_FILES} ${KORVAL_CHANGELOG_GZ})

list(REMOVE_ITEM KORVAL_PACKAGE_FILES ${KORVAL_PACKAGE_FILES_DIR}/Korvalener.1.gz)
install(FILES ${KORVAL_PACKAGE_FILES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
if(TARGET Korvalener)
  install(FILES ${KORVAL_PACKAGE_FILES_DIR}/Korvalener.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(KORVAL_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/korvalen)
file(GLOB KORVAL_DOCS ${CMAKE_SOURCE_DIR}/doc/*.md ${CMAKE_SOURCE_DIR}/doc/*.png)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${KORVAL_DEBIAN_DIR}/copyright ${KORVAL_CHANGELOG_GZ}
  DESTINATION ${KORVAL_DOC_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/data/README.md DESTINATION ${KORVAL_DOC_DIR}
  RENAME README.data.md)
install(FILES ${KORVAL_DOCS} DESTINATION ${KORVAL_DOC_DIR}/doc)
install(FILES ${KORVAL_DEBIAN_DIR}/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME korvalen)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/samples/ DESTINATION ${KORVAL_DOC_DIR}/samples)
if(TARGET Korvalener)
  install(FILES ${CMAKE_SOURCE_DIR}/frontend/korvalener.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
endif()

# The Debian package. Its version carries a Debian revision (6.0-1), the package being no
# native Debian package: hence changelog.Debian.gz.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvalen)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_PACKAGE_VENDOR "Korvalen")
set(CPACK_PACKAGE_CONTACT "Korvalen developers <korvalen@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "group Swiss hospital discharge cases into DRG and SPG groups")
set(CPACK_PACKAGE_DESCRIPTION
  "Korvalen groups the discharge cases of a Swiss hospital: an outside DRG
grouper gives each case its DRG, the SPG rules decide its final group, and
the cost-weight version adds cost weight, trim points and outlier class.
.
The package holds the console engine korval, the window program Korvalener,
the index tool inxtool, the stand-in grouper tabgrouper, the case-mix report
korvalreport, korvalcheck, which runs the federal statistics office's
plausibility rules on a SpiGes file before delivery (the rules are not part
of the package), and the case generator medstat_gen, with demonstration
tables that are not official.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# The libraries the programs are linked with, as dpkg-shlibdeps finds them; the window program
# opens files with xdg-open.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils")
set(CPACK_STRIP_FILES ON)
file(WRITE ${KORVAL_PACKAGE_FILES_DIR}/control/conffiles
  "/etc/korvalen/auto.txt\n/etc/korvalen/korval.ini\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${KORVAL_PACKAGE_FILES_DIR}/control/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
