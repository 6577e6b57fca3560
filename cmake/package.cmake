# Where a Linux desktop expects a game (`cmake --install`), and the Debian package made of the same
# (`cpack`, through `make package`). The program finds its pictures and configuration beside it in
# the build tree and, installed, in the prefix's share/numivo/ (relative to the program, so any
# prefix works).
include(GNUInstallDirs)

# The game's home on the web: the metainfo's links and where its screenshots are published.
set(NUMIVO_HOMEPAGE "https://numivo.example.org" CACHE STRING "The game's web address (no trailing /)")
# The day this version was released, for the software centres' list of releases.
set(NUMIVO_RELEASE_DATE "2026-12-25")
set(NUMIVO_APP_ID "org.example.numivo" CACHE STRING "The game's reverse-domain id for software centres")

install(TARGETS numivo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/numivo/assets)
install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The release notes, compressed as Debian keeps them.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz
                   COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/packaging/changelog > ${CMAKE_BINARY_DIR}/changelog.gz
                   DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog)
add_custom_target(numivo_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES config/numivo_config.json DESTINATION ${CMAKE_INSTALL_DATADIR}/numivo/config)
install(FILES packaging/numivo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        RENAME ${NUMIVO_APP_ID}.desktop)
install(FILES packaging/numivo.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 48 64 128 256 512)
  install(FILES packaging/icons/${size}x${size}/numivo.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The software centres' description of the game (AppStream), with the screenshots `make package`
# takes from `make screens` and publishes beside the package.
configure_file(packaging/numivo.metainfo.xml.in ${CMAKE_BINARY_DIR}/${NUMIVO_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/${NUMIVO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The manual page, made from the program's own --help text, so the two never disagree.
find_program(NUMIVO_HELP2MAN help2man)
if(NUMIVO_HELP2MAN)
  set(_numivo_man ${CMAKE_BINARY_DIR}/numivo.6)
  add_custom_command(
    OUTPUT ${_numivo_man}.gz
    COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0
            ${NUMIVO_HELP2MAN} --section=6 --no-info --no-discard-stderr
            "--name=aim, bounce and merge numbered blocks"
            --include=${CMAKE_SOURCE_DIR}/packaging/numivo.h2m --output=${_numivo_man} $<TARGET_FILE:numivo>
    COMMAND gzip -9nf ${_numivo_man}
    DEPENDS numivo ${CMAKE_SOURCE_DIR}/packaging/numivo.h2m
    COMMENT "Manual page numivo(6) from --help"
    VERBATIM)
  add_custom_target(numivo_man ALL DEPENDS ${_numivo_man}.gz)
  install(FILES ${_numivo_man}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
else()
  message(WARNING "help2man is missing (scripts/setup.sh installs it): the manual page is not made or installed")
endif()

# ---- the Debian package ---------------------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME numivo)
set(CPACK_PACKAGE_VENDOR "Numivo")
set(CPACK_PACKAGE_CONTACT "Numivo developers <games@numivo.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "puzzle game: aim, bounce and merge numbered blocks")
# CPack puts the summary first and indents these lines under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Drag to aim the launcher and fire numbered blocks into a hexagonal board that
hangs from the top and slowly sinks. Blocks bounce off the walls, equal numbers
merge and chain into combos, and loose blocks rise back to the board. The game
is lost when the board passes the dead line.

Plays with the mouse, the keyboard or a gamepad.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${NUMIVO_HOMEPAGE})
# The libraries' packages come from dpkg-shlibdeps over the program itself; the fonts the game
# looks up through fontconfig are files no linker sees, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-comfortaa, fonts-dejavu-core")
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/package)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/package_games_dir.cmake)
include(CPack)
