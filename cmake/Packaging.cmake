# Installing velum like any other command-line tool: the binary (installed by
# the main CMakeLists.txt), the manual page velum(1) and the shell completions;
# and the Debian package built from that install tree by CPack (./dev package).

include(GNUInstallDirs)

# The manual page is kept as mdoc source in docs/ and installed compressed.
set(VELUM_MANPAGE_SOURCE ${CMAKE_SOURCE_DIR}/docs/velum.1)
set(VELUM_MANPAGE_GZ ${CMAKE_BINARY_DIR}/velum.1.gz)
add_custom_command(
  OUTPUT ${VELUM_MANPAGE_GZ}
  COMMAND ${CMAKE_COMMAND} -E copy ${VELUM_MANPAGE_SOURCE} ${CMAKE_BINARY_DIR}/velum.1
  COMMAND gzip -9 -n -f ${CMAKE_BINARY_DIR}/velum.1
  DEPENDS ${VELUM_MANPAGE_SOURCE}
  COMMENT "Compressing the manual page velum.1"
  VERBATIM)
add_custom_target(velum_manpage ALL DEPENDS ${VELUM_MANPAGE_GZ})
# Whoever builds velum can install it.
add_dependencies(velum velum_manpage)

install(FILES ${VELUM_MANPAGE_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/completions/velum.bash
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME velum)
install(FILES ${CMAKE_SOURCE_DIR}/completions/_velum
  DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
install(FILES ${CMAKE_SOURCE_DIR}/completions/velum.fish
  DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)

# The licence, as Debian policy wants it: /usr/share/doc/velum/copyright in
# the machine-readable format, naming velum's MIT licence with its full text.
set(VELUM_COPYRIGHT ${CMAKE_BINARY_DIR}/copyright)
file(READ ${CMAKE_SOURCE_DIR}/LICENSE VELUM_LICENSE_TEXT)
# The licence text follows the header, each line indented by one space and
# an empty line written as " .".
string(REGEX REPLACE "\n$" "" VELUM_LICENSE_BODY "${VELUM_LICENSE_TEXT}")
string(REGEX REPLACE "^MIT License\n\n" "" VELUM_LICENSE_BODY "${VELUM_LICENSE_BODY}")
string(REPLACE "\n\n" "\n.\n" VELUM_LICENSE_BODY "${VELUM_LICENSE_BODY}")
string(REPLACE "\n" "\n " VELUM_LICENSE_BODY "${VELUM_LICENSE_BODY}")
file(WRITE ${VELUM_COPYRIGHT}
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: velum\n"
  "\n"
  "Files: *\n"
  "Copyright: 2026 the velum authors\n"
  "License: Expat\n"
  "\n"
  "License: Expat\n"
  " ${VELUM_LICENSE_BODY}\n")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE)
install(FILES ${VELUM_COPYRIGHT} DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Debian package: velum_<version>_<arch>.deb in the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velum)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "velum developers <velum@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "command-line manager for Firefox user-interface themes")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "velum developers <velum@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries the binary links against are found by dpkg-shlibdeps;
# libcurl and libzip are opened at run time (libcurl.so.4, libzip.so.4), so
# they are named here with the programs velum runs. Zip archives come through
# libcurl: no download program is needed.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "git, bash, libcurl4, libzip4")

include(CPack)
