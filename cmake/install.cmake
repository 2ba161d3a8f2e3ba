# What `cmake --install` puts where, and the Debian package `cpack -G DEB` makes of the
# same files (scripts/package.sh). The programs go to bin, the demo data, our pictures and
# the BBS's wrapper scripts to share/tavorell, where tavorell-sysop init finds them.

# Installing builds nothing: it takes the programs as the last build left them, so that
# it never starts a build of the tests. Build the programs first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

install(TARGETS tavorell tavorell-watch tavorell-sysop RUNTIME DESTINATION bin)
install(FILES demo/VORN.CFG demo/VORNBRD.ANS demo/VORNINST.ANS DESTINATION share/tavorell)
install(PROGRAMS share/tavorell/door.sh share/tavorell/door32.sh DESTINATION share/tavorell)
install(FILES README.md DESTINATION share/doc/tavorell)
install(FILES man/tavorell.1 man/tavorell-watch.1 man/tavorell-sysop.1 DESTINATION share/man/man1)

set(CPACK_PACKAGE_NAME tavorell)
set(CPACK_PACKAGE_VERSION 1.70)
set(CPACK_PACKAGE_VENDOR "Tavorell")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "backgammon by turns, a door for Linux BBSes")
set(CPACK_PACKAGE_DESCRIPTION
    "Callers of a bulletin-board system play backgammon against each other by turns,\n"
    "with wagers in points, a doubling cube, forfeits, notes, statistics and a Hall of\n"
    "Fame. The BBS starts the door for one caller with a drop file (DOOR.SYS,\n"
    "DORINFOn.DEF, PCBOARD.SYS, CHAIN.TXT or DOOR32.SYS). tavorell-watch shows a running\n"
    "node to the operator; tavorell-sysop makes, checks and mends the data directory.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(TAVORELL_PACKAGE_MAINTAINER "Tavorell developers <tavorell@localhost>"
    CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TAVORELL_PACKAGE_MAINTAINER}")
# The libraries the programs link, as dpkg-shlibdeps finds them (dpkg-dev); setpriv, by
# which door.sh gives up root, is util-linux's.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "util-linux")
find_program(TAVORELL_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(TAVORELL_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  message(STATUS "dpkg-shlibdeps not found: the package declares the C and C++ runtimes by hand")
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libc6, libstdc++6, libgcc-s1")
endif()
set(CPACK_GENERATOR DEB)
include(CPack)
