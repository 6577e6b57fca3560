# The browser build (emcmake cmake ... -DNUMIVO_WEB_DEPS=<folder>): the libraries come from the
# folder scripts/web/deps.sh fills from Debian's sources, not from find_package; the game's files
# are packed into numivo.data and appear under /numivo/ in the page's file system.
#
# It defines the same imported targets the desktop build gets from find_package, so the layers
# below link the same names on both.

# The project's folder, also when a test program of the page's link includes this file.
get_filename_component(NUMIVO_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

set(NUMIVO_WEB_DEPS "${NUMIVO_ROOT}/build/web/deps" CACHE PATH
    "The web libraries built by scripts/web/deps.sh (include/, lib/)")
set(NUMIVO_WEB_OUT "${NUMIVO_ROOT}/build/web/out" CACHE PATH
    "Where numivo.js, numivo.wasm and numivo.data are written")
set(NUMIVO_WEB_FONTS
    /usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf
    /usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf
    /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
    /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
    CACHE STRING "The font files packed into /numivo/fonts/ (Debian's fonts-comfortaa, fonts-dejavu-core)")

if(NOT EXISTS "${NUMIVO_WEB_DEPS}/numivo-web-deps.stamp")
  message(FATAL_ERROR "No web libraries in NUMIVO_WEB_DEPS=${NUMIVO_WEB_DEPS}: run scripts/web/deps.sh (or make web)")
endif()
foreach(font IN LISTS NUMIVO_WEB_FONTS)
  if(NOT EXISTS "${font}")
    message(FATAL_ERROR "The web build packs ${font}, which is missing: run scripts/setup.sh --web")
  endif()
endforeach()

# No tests, benchmarks or fuzzing in the browser: they run in the desktop build.
set(NUMIVO_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(NUMIVO_BUILD_BENCH OFF CACHE BOOL "" FORCE)
set(NUMIVO_FUZZ OFF CACHE BOOL "" FORCE)
set(NUMIVO_SANITIZE OFF CACHE BOOL "" FORCE)

# Where the game finds its files in the page's file system (preloaded below).
set(NUMIVO_ASSET_DIR "/numivo/assets" CACHE PATH "Folder of the game's pictures")
set(NUMIVO_CONFIG_FILE "/numivo/config/numivo_config.json")
add_compile_definitions(NUMIVO_WEB=1)
# The game catches what its libraries throw on bad data (nlohmann-json's errors, a task that
# cannot start): emscripten's default, exceptions thrown but never caught, would turn each into
# an abort of the page. Its JavaScript-based catching needs no newer browser than WebAssembly does.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# -O2 rather than CMake's -O3: as fast here, and smaller. CMake passes it to the link too, where
# it sets the optimisation of the JavaScript and of wasm-opt.
set(NUMIVO_WEB_OPT "-O2" CACHE STRING "Optimisation of the web build's Release (-O2, -Os or -Oz)")
set(CMAKE_CXX_FLAGS_RELEASE "${NUMIVO_WEB_OPT} -DNDEBUG")
set(CMAKE_C_FLAGS_RELEASE "${NUMIVO_WEB_OPT} -DNDEBUG")

function(numivo_web_library target library)
  set(file "${NUMIVO_WEB_DEPS}/lib/lib${library}.a")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "${file} is missing: run scripts/web/deps.sh")
  endif()
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION "${file}"
                                             INTERFACE_INCLUDE_DIRECTORIES "${ARGN}")
endfunction()

set(_deps_include "${NUMIVO_WEB_DEPS}/include")
numivo_web_library(SDL2::SDL2 SDL2 "${_deps_include}/SDL2")
numivo_web_library(SDL2_image::SDL2_image SDL2_image "${_deps_include}/SDL2")
numivo_web_library(_numivo_freetype freetype "${_deps_include}/freetype2")
numivo_web_library(SDL2_ttf::SDL2_ttf SDL2_ttf "${_deps_include}/SDL2")
numivo_web_library(SQLite::SQLite3 sqlite3 "${_deps_include}")
numivo_web_library(mbedtls::mbedcrypto mbedcrypto "${_deps_include}")
set_property(TARGET SDL2_image::SDL2_image PROPERTY INTERFACE_LINK_LIBRARIES SDL2::SDL2)
set_property(TARGET SDL2_ttf::SDL2_ttf PROPERTY INTERFACE_LINK_LIBRARIES _numivo_freetype SDL2::SDL2)

# Emscripten's own OpenAL over Web Audio (its headers are in the compiler's system folder).
add_library(OpenAL::OpenAL INTERFACE IMPORTED GLOBAL)
set_property(TARGET OpenAL::OpenAL PROPERTY INTERFACE_LINK_OPTIONS "-lopenal")

# nlohmann-json is header-only: its folder alone, through a link, so that the host's /usr/include
# never joins the browser build's include path.
set(_json_include "${CMAKE_BINARY_DIR}/web-include")
if(NOT EXISTS "/usr/include/nlohmann/json.hpp")
  message(FATAL_ERROR "nlohmann-json is missing (/usr/include/nlohmann): run scripts/setup.sh --web")
endif()
file(MAKE_DIRECTORY "${_json_include}")
file(CREATE_LINK /usr/include/nlohmann "${_json_include}/nlohmann" SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_property(TARGET nlohmann_json::nlohmann_json PROPERTY INTERFACE_INCLUDE_DIRECTORIES "${_json_include}")

# The link of the page's program (numivo.js, numivo.wasm, numivo.data): called on the game and on
# any other program built for the page.
function(numivo_web_program target)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${NUMIVO_WEB_OUT}")
  set(preload
    "SHELL:--preload-file ${NUMIVO_ROOT}/assets@/numivo/assets"
    "SHELL:--preload-file ${NUMIVO_ROOT}/config/numivo_config.json@/numivo/config/numivo_config.json")
  foreach(font IN LISTS NUMIVO_WEB_FONTS)
    get_filename_component(name "${font}" NAME)
    list(APPEND preload "SHELL:--preload-file ${font}@/numivo/fonts/${name}")
  endforeach()
  target_link_options(${target} PRIVATE
    # One flag per option: CMake would merge a repeated "-s" into one.
    "SHELL:-s ALLOW_MEMORY_GROWTH=1"
    "SHELL:-s ENVIRONMENT=web"
    "SHELL:-s EXPORTED_FUNCTIONS=_main,_numivo_dump,_numivo_locate,_malloc,_free"
    "SHELL:-s EXPORTED_RUNTIME_METHODS=ccall,cwrap,FS"
    "SHELL:-s ASYNCIFY=0"
    "SHELL:-s USE_PTHREADS=0"
    "SHELL:--closure 0"
    -lidbfs.js
    ${preload})
  # A changed picture, configuration or font packs numivo.data again.
  file(GLOB_RECURSE assets CONFIGURE_DEPENDS "${NUMIVO_ROOT}/assets/*")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
    ${assets} "${NUMIVO_ROOT}/config/numivo_config.json" ${NUMIVO_WEB_FONTS})
endfunction()

# The page around the program (web/), and the game's icon as the page's: copied beside it on
# every build.
set(NUMIVO_WEB_PAGE_FILES "${NUMIVO_ROOT}/web/index.html" "${NUMIVO_ROOT}/web/page.js" "${NUMIVO_ROOT}/web/page.css")
add_custom_target(numivo_web_page ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory "${NUMIVO_WEB_OUT}"
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${NUMIVO_WEB_PAGE_FILES} "${NUMIVO_WEB_OUT}/"
  COMMAND ${CMAKE_COMMAND} -E copy_if_different "${NUMIVO_ROOT}/packaging/numivo.svg" "${NUMIVO_WEB_OUT}/icon.svg"
  DEPENDS ${NUMIVO_WEB_PAGE_FILES} "${NUMIVO_ROOT}/packaging/numivo.svg"
  COMMENT "Copying the page to ${NUMIVO_WEB_OUT}")
