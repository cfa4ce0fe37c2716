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
    # The threads are made before the game starts, as a page cannot start one while the game waits
    # for it: up to three rasterising sprites (one fewer than the device's cores), the photo writer,
    # the ads' worker, the store's copier of its log, and one to spare.
    -sPTHREAD_POOL_SIZE=7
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

# The engine's own tests, built for the browser's machine and run under node (-DHH_WEB_TESTS=ON,
# scripts/web.sh --engine-tests): each module's tests as on the desktop, with the real file system
# of the machine they run on (their content folders are the source tree's).
function(hh_web_engine_tests)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  file(GLOB support CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/engine/*.cpp)
  add_library(hh_web_engine_test_support STATIC ${support})
  target_link_libraries(hh_web_engine_test_support PUBLIC hh_engine gtest gmock)
  target_compile_definitions(hh_web_engine_test_support
                             PUBLIC HH_ENGINE_TEST_CONTENT="${CMAKE_SOURCE_DIR}/tests/engine/content")
  add_library(hh_web_test_support STATIC ${CMAKE_SOURCE_DIR}/tests/support/harness.cpp)
  target_link_libraries(hh_web_test_support PUBLIC hh_web_engine_test_support hh_game)
  target_compile_definitions(hh_web_test_support PUBLIC HH_CONTENT_DIR="${HH_CONTENT_DIR}")
  find_program(HH_NODE node REQUIRED)
  # name|folder under tests/|what it links (comma-separated)
  set(modules
      "engine_app|engine/app|hh_web_engine_test_support" "engine_core|engine/core|hh_web_engine_test_support"
      "engine_time|engine/time|hh_web_engine_test_support"
      "engine_storage|engine/storage|hh_web_engine_test_support"
      "engine_physics|engine/physics|hh_web_engine_test_support" "engine_ui|engine/ui|hh_web_engine_test_support"
      "engine_input|engine/input|hh_web_engine_test_support" "engine_render|engine/render|hh_web_engine_test_support"
      "engine_audio|engine/audio|hh_web_engine_test_support" "sdk|sdk|hh_web_test_support"
      "game_shell|game/shell|hh_web_test_support,hh_sdl" "game_ads|game/ads|hh_web_test_support"
      "game_build|game/build|hh_web_test_support" "game_monkey|game/monkey|hh_web_test_support"
      "game_exterior|game/exterior|hh_web_test_support" "game_interior|game/interior|hh_web_test_support"
      "game_picture|game/picture|hh_web_test_support" "game_puzzle|game/puzzle|hh_web_test_support")
  # Not here: the SDL backend's and the app's tests and the whole-game plays (tests/play), which
  # start processes, open windows or use death tests and descriptor capture that node has not.
  foreach(module IN LISTS modules)
    string(REPLACE "|" ";" parts "${module}")
    list(GET parts 0 name)
    list(GET parts 1 dir)
    list(GET parts 2 libs)
    string(REPLACE "," ";" libs "${libs}")
    set(t test_${name})
    file(GLOB_RECURSE src CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${dir}/*_test.cpp)
    add_executable(${t} ${src})
    target_link_libraries(${t} PRIVATE ${libs} gtest_main)
    target_compile_definitions(${t} PRIVATE HH_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data"
                                            HH_BINARY_DIR="${CMAKE_BINARY_DIR}")
    target_link_options(${t} PRIVATE -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sPTHREAD_POOL_SIZE=8 -sALLOW_MEMORY_GROWTH=1
                        -sINITIAL_MEMORY=256MB -sENVIRONMENT=node,worker -Wno-pthreads-mem-growth)
    # (this emscripten loads its wasm with fetch() when node has it, which fails on a file path)
    add_test(NAME ${t} COMMAND ${HH_NODE} --no-experimental-fetch $<TARGET_FILE:${t}>)
    set_tests_properties(${t} PROPERTIES TIMEOUT 600)
  endforeach()
endfunction()
