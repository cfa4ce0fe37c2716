# The browser build (emscripten), included by CMakeLists.txt when it compiles for it. scripts/web.sh
# configures it with the libraries it built from Debian's sources (HH_WEB_DEPS) and makes the site
# folder: the page, the game (script, wasm, packed content), its manifest, icons and service worker.

# The game's worker threads (sprites rasterised ahead, house photos written, the ads' events) are
# real threads here too: shared memory, so the page must be cross-origin isolated (the local server
# sends the headers; on a host that cannot, the service worker adds them, see web/sw.js).
add_compile_options(-pthread -fexceptions)
add_link_options(-pthread -fexceptions)
# The C++ library here keeps coroutines under std::experimental: web/compat gives them their std
# names, which the compiler accepts with a deprecation note that says nothing about the game.
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/web/compat)
add_compile_options(-Wno-deprecated-experimental-coroutine)
# wasm is 32-bit: a 64-bit value narrowed to a size (a file's length into a read) is a warning the
# desktop builds cannot show. It stays a warning here, not an error, so that code written and tested
# on the desktop never stops the page from building; scripts/web.sh prints it.
add_compile_options(-Wno-error=shorten-64-to-32)

set(HH_WEB_SITE "${CMAKE_BINARY_DIR}/site")
file(MAKE_DIRECTORY "${HH_WEB_SITE}")

function(hh_web_game target)
  target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/app/web_probe.cpp)  # what the page test asks
  set_target_properties(${target} PROPERTIES OUTPUT_NAME index SUFFIX ".html" RUNTIME_OUTPUT_DIRECTORY
                                                                              "${HH_WEB_SITE}")
  find_file(HH_WEB_FONT Andika-Regular.ttf PATHS /usr/share/fonts/truetype/andika NO_DEFAULT_PATH
            NO_CMAKE_FIND_ROOT_PATH)
  # (SHELL: keeps each option with its value: CMake would merge the repeated option names.)
  set(pack "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/game/scenes@/content" "SHELL:--exclude-file *.md")
  if(HH_WEB_FONT)
    list(APPEND pack "SHELL:--preload-file ${HH_WEB_FONT}@/content/common/fonts/Andika-Regular.ttf")
  else()
    message(WARNING "Andika-Regular.ttf not found (package fonts-sil-andika): the page has no font")
  endif()
  target_link_options(
    ${target}
    PRIVATE
    ${pack}
    "--shell-file=${CMAKE_SOURCE_DIR}/web/shell.html"
    "--pre-js=${CMAKE_SOURCE_DIR}/web/pre.js"
    -lidbfs.js
    # The page hears of each change to the files (its tracking callbacks), to keep them in the browser.
    -sFS_DEBUG=1
    # Three workers at most run at once; they are made before the game starts, as a page cannot
    # start one while the game waits for it.
    -sPTHREAD_POOL_SIZE=4
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=256MB
    -sENVIRONMENT=web,worker
    -sEXPORTED_RUNTIME_METHODS=FS,IDBFS,addRunDependency,removeRunDependency,ccall
    -sEXPORTED_FUNCTIONS=_main,_hh_web_probe
    -sFORCE_FILESYSTEM=1
    # What SDL's sound and timer code calls in the page (an emscripten port would add the same;
    # in a file, as their names begin with a dollar sign).
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/library_funcs.json
    # The HTML minifier of this emscripten stops on the page.
    -sMINIFY_HTML=0
    --no-heap-copy
    # Memory grows as scenes need it; only the small JavaScript side pays for it, not the game.
    -Wno-pthreads-mem-growth)
  set_property(
    TARGET ${target}
    APPEND
    PROPERTY LINK_DEPENDS "${CMAKE_SOURCE_DIR}/web/shell.html;${CMAKE_SOURCE_DIR}/web/pre.js")
  file(GLOB_RECURSE content CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/game/scenes/*")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${content}")
endfunction()
