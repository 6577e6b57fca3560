# The layers of the game, checked on every build: a folder of src/ may include only the folders
# below it, and only the engine layer (with the desktop and web shells in app/) may include the
# libraries it wraps. Run as
#   cmake -DSOURCE_DIR=<project> -DSTAMP=<file> -P check_layers.cmake
# It names every include that breaks the order and fails; otherwise it touches STAMP.

# Each layer with the layers it may include (itself always).
set(allowed_platform "")
set(allowed_data     platform)
set(allowed_core     platform data)
set(allowed_feedback platform data core)
set(allowed_launcher platform data core feedback)
set(allowed_ui       platform data core feedback)
set(allowed_services platform data core feedback)
set(allowed_app      platform data core feedback launcher ui services app)
set(layers platform data core feedback launcher ui services app)

# The libraries behind the engine layer's wall, and who may include them (the two shells drive
# the window and the page's main loop themselves).
set(walled_libraries "SDL" "SDL2/" "AL/" "sqlite3" "openssl/" "mbedtls/" "emscripten" "X11/" "alsa/" "fontconfig/")
set(wall_exceptions "src/app/desktop_shell.cpp" "src/app/web_shell.cpp")

set(faults "")
foreach(layer IN LISTS layers)
  file(GLOB files "${SOURCE_DIR}/src/${layer}/*.h" "${SOURCE_DIR}/src/${layer}/*.cpp")
  foreach(file IN LISTS files)
    file(RELATIVE_PATH shown "${SOURCE_DIR}" "${file}")
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS includes)
      if(line MATCHES "#[ \t]*include[ \t]*\"([a-z_]+)/")
        set(target "${CMAKE_MATCH_1}")
        list(FIND layers "${target}" known)
        if(NOT known EQUAL -1 AND NOT target STREQUAL layer)
          list(FIND allowed_${layer} "${target}" ok)
          if(ok EQUAL -1)
            list(APPEND faults "${shown}: ${layer}/ may not include ${target}/ (${line})")
          endif()
        endif()
      elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>" AND NOT layer STREQUAL "platform")
        set(header "${CMAKE_MATCH_1}")
        list(FIND wall_exceptions "${shown}" excepted)
        if(excepted EQUAL -1)
          foreach(library IN LISTS walled_libraries)
            string(FIND "${header}" "${library}" at)
            if(at EQUAL 0)
              list(APPEND faults "${shown}: only the engine layer includes <${header}>")
            endif()
          endforeach()
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "The layers point down (see ARCHITECTURE.md); these includes do not:\n  ${text}")
endif()
file(TOUCH "${STAMP}")
