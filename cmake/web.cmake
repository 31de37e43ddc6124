# The WebAssembly module, built by Emscripten (included from CMakeLists.txt
# when the toolchain is Emscripten; cmake/build-web.sh runs the whole build).
#
# The program target `tarvik` becomes tarvik.js + tarvik.wasm: the same
# engine and command loop, reading its input from a shared-memory queue
# (src/io/web_channel.js) instead of standard input. It runs in a Web
# Worker of the page and under Node.js (`node tarvik.js bench 6`).
#
# The shipped data/ folder, with the main book when TARVIK_WEB_BIGBOOK names
# one, is embedded in the module's file system as its working directory, so
# the engine starts in normal mode with every level, style and book.

set(TARVIK_WEB_BIGBOOK "" CACHE FILEPATH
  "Main book (bigbook.wtf) to pack into the WebAssembly module, if any")

# Only the engine program: the tools and the tests start processes and read
# the host's files, which a browser has neither of.
foreach(tool ${TOOL_SOURCES})
  get_filename_component(tool_name ${tool} NAME_WE)
  set_target_properties(${tool_name} PROPERTIES EXCLUDE_FROM_ALL ON)
endforeach()
set_target_properties(gamerunner gamerunner_lib PROPERTIES EXCLUDE_FROM_ALL ON)

# The module's working directory is the root of its file system: data/ and
# the main book are embedded there at link time, and the link depends on
# every file.
file(GLOB_RECURSE web_data_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/data/*)
set(web_embed "SHELL:--embed-file ${PROJECT_SOURCE_DIR}/data@/")
if(TARVIK_WEB_BIGBOOK)
  if(EXISTS "${TARVIK_WEB_BIGBOOK}")
    list(APPEND web_embed "SHELL:--embed-file ${TARVIK_WEB_BIGBOOK}@/bigbook.wtf")
    list(APPEND web_data_files "${TARVIK_WEB_BIGBOOK}")
    message(STATUS "WebAssembly module: packing the main book ${TARVIK_WEB_BIGBOOK}")
  else()
    message(WARNING "TARVIK_WEB_BIGBOOK: ${TARVIK_WEB_BIGBOOK} does not exist; no main book packed")
  endif()
endif()

set(web_channel_library ${PROJECT_SOURCE_DIR}/src/io/web_channel.js)
set(web_pre_js ${PROJECT_SOURCE_DIR}/cmake/web_module_pre.js)

target_link_options(tarvik PRIVATE
  # The transposition table is mapped at run time (16 MB by default, more
  # with the Hash option): the memory grows on demand up to what a 32-bit
  # address space allows, and a size that cannot be had makes the mapping
  # fail, so that the Hash option falls back to a smaller table instead of
  # aborting.
  "SHELL:-s ALLOW_MEMORY_GROWTH=1"
  "SHELL:-s INITIAL_MEMORY=67108864"
  "SHELL:-s MAXIMUM_MEMORY=2147483648"
  "SHELL:-s ABORTING_MALLOC=0"
  "SHELL:-s TOTAL_STACK=8388608"
  # Returning from main or exit() ends the Node.js process and flushes the
  # output.
  "SHELL:-s EXIT_RUNTIME=1"
  "SHELL:-s ENVIRONMENT=web,worker,node"
  "SHELL:--js-library ${web_channel_library}"
  "SHELL:--pre-js ${web_pre_js}"
  ${web_embed}
  $<$<CONFIG:Release>:-O3>)
set_target_properties(tarvik PROPERTIES LINK_DEPENDS "${web_data_files};${web_channel_library};${web_pre_js}")

# Debian's Emscripten runs its JavaScript optimiser with Node.js, which finds
# Debian's acorn package only through NODE_PATH.
if(EXISTS /usr/share/nodejs/acorn)
  set_target_properties(tarvik PROPERTIES
    CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=/usr/share/nodejs")
endif()
