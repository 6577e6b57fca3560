# Run by CPack over the package's files before it packs them: a Debian system keeps its games'
# programs in /usr/games (on every user's PATH), not in /usr/bin where `cmake --install` puts
# them for any other prefix. The program finds its pictures the same way from either
# (../share/numivo/ beside it).
set(_root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr")
if(NOT EXISTS "${_root}/bin/numivo")
  message(FATAL_ERROR "the package has no usr/bin/numivo to move to usr/games")
endif()
file(MAKE_DIRECTORY "${_root}/games")
file(RENAME "${_root}/bin/numivo" "${_root}/games/numivo")
file(GLOB _left "${_root}/bin/*")
if(NOT _left)
  file(REMOVE_RECURSE "${_root}/bin")
endif()
