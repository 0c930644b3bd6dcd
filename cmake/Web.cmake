# The browser build (emscripten): the libraries come from the prefix scripts/web-deps.sh builds
# (build/web-deps links to it), static, and the game links into blockhop.js/.wasm/.data beside
# the page in build/web/site/ (the development site, plain names); build/web/release/ is the
# site as a host serves it (scripts/release-site.py).

set(BLOCKHOP_WEB_DEPS "${CMAKE_SOURCE_DIR}/build/web-deps" CACHE PATH
  "The prefix of the browser build's libraries (scripts/web-deps.sh)")
if(NOT EXISTS "${BLOCKHOP_WEB_DEPS}/lib/cmake/SDL2")
  message(FATAL_ERROR "No browser libraries in ${BLOCKHOP_WEB_DEPS}: run scripts/web-deps.sh "
    "(./web does) first")
endif()
# emscripten's toolchain only searches its own folder unless the prefix is named as a root.
list(APPEND CMAKE_FIND_ROOT_PATH "${BLOCKHOP_WEB_DEPS}")
list(APPEND CMAKE_PREFIX_PATH "${BLOCKHOP_WEB_DEPS}")
# emscripten's sysroot has an SDL2 config of its own that switches on its downloading port
# (-sUSE_SDL=2): the prefix's is named outright.
set(SDL2_DIR "${BLOCKHOP_WEB_DEPS}/lib/cmake/SDL2" CACHE PATH "SDL2's config in the prefix" FORCE)
set(SQLite3_INCLUDE_DIR "${BLOCKHOP_WEB_DEPS}/include")
set(SQLite3_LIBRARY "${BLOCKHOP_WEB_DEPS}/lib/libsqlite3.a")

# The fonts cut to the glyphs of the game's texts (scripts/subset-fonts.py), each at the path the
# game opens (assets/data/fonts.json's and the engine's default), under one folder.
set(BLOCKHOP_WEB_FONTS "${CMAKE_BINARY_DIR}/fonts")
set(BLOCKHOP_WEB_FONT_FILES
  "${BLOCKHOP_WEB_FONTS}/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
  "${BLOCKHOP_WEB_FONTS}/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc")
# The designer data and the cut fonts, preloaded into the page's file system.
set(BLOCKHOP_WEB_PRELOAD
  "${CMAKE_SOURCE_DIR}/assets@/assets"
  "${BLOCKHOP_WEB_FONTS}/usr/share/fonts@/usr/share/fonts")

# SDL2_image's config asks for libpng although its built-in decoders are used; HarfBuzz's
# links Threads::Threads, which the browser build has no library for. Empty stand-ins for both.
add_library(PNG::PNG INTERFACE IMPORTED)
add_library(Threads::Threads INTERFACE IMPORTED)

# The static builds export only their *-static targets: the names the game links are aliases.
# HarfBuzz's installed config names a wrong include folder ("/harfbuzz").
macro(blockhop_web_targets)
  if(TARGET harfbuzz::harfbuzz)
    set_target_properties(harfbuzz::harfbuzz PROPERTIES
      INTERFACE_INCLUDE_DIRECTORIES "${BLOCKHOP_WEB_DEPS}/include/harfbuzz")
  endif()
  foreach(lib SDL2_image SDL2_ttf SDL2_mixer)
    if(NOT TARGET ${lib}::${lib} AND TARGET ${lib}::${lib}-static)
      add_library(${lib}::${lib} ALIAS ${lib}::${lib}-static)
    endif()
  endforeach()
endmacro()

# C++ exceptions as WebAssembly's own (not emulated through JavaScript calls), as compiled.
set(BLOCKHOP_WEB_EXCEPTIONS "-fwasm-exceptions")

# Link options of the page's executable `target`, and the page itself copied beside it.
function(blockhop_web_page target)
  set(site "${CMAKE_BINARY_DIR}/site")
  set(preload)
  foreach(entry ${BLOCKHOP_WEB_PRELOAD})
    list(APPEND preload "SHELL:--preload-file ${entry}")
  endforeach()
  # emcc's JavaScript optimiser (at -O2) needs acorn, which Debian keeps where the machine's
  # node does not look by itself: every link is told, whoever starts the build.
  set_target_properties(${target} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${site}"
    CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=/usr/share/nodejs")
  target_link_options(${target} PRIVATE
    ${BLOCKHOP_WEB_EXCEPTIONS}
    -sALLOW_MEMORY_GROWTH=1
    -sENVIRONMENT=web
    # The frame's texture takes rectangles out of the frame with WebGL 2 where the page has it.
    -sMAX_WEBGL_VERSION=2
    -sMINIFY_HTML=0
    # SDL's Web Audio backend calls the page's output back through these (named in a file: a '$'
    # does not survive the build tool's shell).
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/webpage/library-funcs.json"
    "SHELL:-sEXPORTED_FUNCTIONS=['_main','_blockhop_run','_blockhop_screen','_blockhop_hide','_blockhop_show']"
    "SHELL:-sEXPORTED_RUNTIME_METHODS=['FS','addRunDependency','removeRunDependency','cwrap']"
    ${preload})
  # The page: index.html and its scripts, copied whenever they change.
  foreach(file index.html texts.js page.js tab-lock.js save-blocks.js saves.js screen-fit.js loader.js
               offline.js sw.js audio-output.js audio-worklet.js lifecycle.js)
    add_custom_command(OUTPUT "${site}/${file}"
      COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_SOURCE_DIR}/webpage/${file}" "${site}/${file}"
      DEPENDS "${CMAKE_SOURCE_DIR}/webpage/${file}")
    list(APPEND page_files "${site}/${file}")
  endforeach()
  # The tab's icon: the first character.
  set(icon "${CMAKE_SOURCE_DIR}/assets/sprites/chara/chick.svg")
  add_custom_command(OUTPUT "${site}/icon.svg"
    COMMAND ${CMAKE_COMMAND} -E copy "${icon}" "${site}/icon.svg" DEPENDS "${icon}")
  list(APPEND page_files "${site}/icon.svg")
  # The app's icons, drawn from the game's art, and its manifest (webpage/app.json).
  set(app "${CMAKE_SOURCE_DIR}/webpage/app.json")
  file(READ "${app}" app_json)
  string(JSON art GET "${app_json}" art)
  string(JSON icon_count LENGTH "${app_json}" icons)
  set(app_files "${site}/manifest.webmanifest")
  math(EXPR last_icon "${icon_count} - 1")
  foreach(i RANGE ${last_icon})
    string(JSON icon_file GET "${app_json}" icons ${i} file)
    list(APPEND app_files "${site}/${icon_file}")
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${app}")
  add_custom_command(OUTPUT ${app_files}
    COMMAND /usr/bin/python3 "${CMAKE_SOURCE_DIR}/scripts/app-icons.py" --app "${app}"
      --root "${CMAKE_SOURCE_DIR}" --out "${site}"
    DEPENDS "${CMAKE_SOURCE_DIR}/scripts/app-icons.py" "${app}" "${CMAKE_SOURCE_DIR}/${art}"
    COMMENT "Drawing the app's icons")
  list(APPEND page_files ${app_files})
  add_custom_target(${target}_page ALL DEPENDS ${page_files})
  # The release (build/web/release): digest names, compressed copies, the worker's file list;
  # made again when the game or a page file changes.
  set(release "${CMAKE_BINARY_DIR}/release")
  add_custom_command(OUTPUT "${release}/index.html"
    COMMAND /usr/bin/python3 "${CMAKE_SOURCE_DIR}/scripts/release-site.py" --site "${site}"
      --out "${release}"
    DEPENDS "${CMAKE_SOURCE_DIR}/scripts/release-site.py" ${page_files} ${target}
      "${site}/${target}.js"
    COMMENT "Making the release of the page (digest names, gzip and brotli copies)")
  add_custom_target(${target}_release ALL DEPENDS "${release}/index.html")
  add_dependencies(${target}_release ${target}_page)
  # The fonts are cut again when a text table or the cutting changes (Debian's python3: it has
  # fonttools).
  file(GLOB tables CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/data/*.json")
  add_custom_command(OUTPUT ${BLOCKHOP_WEB_FONT_FILES}
    COMMAND /usr/bin/python3 "${CMAKE_SOURCE_DIR}/scripts/subset-fonts.py"
      --out "${BLOCKHOP_WEB_FONTS}" --data "${CMAKE_SOURCE_DIR}/assets"
    DEPENDS "${CMAKE_SOURCE_DIR}/scripts/subset-fonts.py" ${tables}
    COMMENT "Cutting the fonts to the game's texts")
  add_custom_target(${target}_fonts DEPENDS ${BLOCKHOP_WEB_FONT_FILES})
  add_dependencies(${target} ${target}_fonts)
  # The data file is rebuilt when an asset or a cut font changes.
  file(GLOB_RECURSE assets CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/*")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${assets} ${BLOCKHOP_WEB_FONT_FILES})
endfunction()
