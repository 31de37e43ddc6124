# The main opening book, built on request with "cmake --build build --target bigbook".
#
# This file has two roles. Included from the top-level CMakeLists.txt it
# defines the custom target "bigbook" (not part of the default build). The
# target runs this same file in script mode (cmake -P), which does the work
# at build time:
#
#   1. If the ECO classification file (TARVIK_ECO_FILE, by default Scid's
#      /usr/share/scid/data/scid.eco from Debian's scid-data package) is
#      missing, say so and how to install it, and stop without error.
#   2. eco2feed turns it into <build>/bookgen/feed.txt, one line of
#      coordinate moves per ECO entry.
#   3. In <build>/bookgen, any newbook.wtf from an earlier run is deleted (the
#      engine appends to it), and so is a bigbook.wtf (the engine would load it
#      at start-up and write it out again with the fed moves).
#   4. The engine runs there with the input "feedbook" and "quit": it feeds
#      feed.txt (and feed_white.txt / feed_black.txt when someone has put them
#      there) into its book table and writes the sorted table to newbook.wtf.
#      Its progress output goes to <build>/bookgen/feedbook.log.
#   5. newbook.wtf is copied to <build>/data/bigbook.wtf, which the package
#      and the web page take, and to the source tree's data/bigbook.wtf, where
#      the engine started with "--data-dir data" finds it (git ignores it).

if(CMAKE_SCRIPT_MODE_FILE)
  # ---- Script mode: the build step itself. ----
  foreach(var ECO_FILE ECO2FEED ENGINE WORK_DIR OUTPUT DATA_COPY)
    if(NOT DEFINED ${var})
      message(FATAL_ERROR "bigbook: ${var} not given")
    endif()
  endforeach()

  if(NOT EXISTS "${ECO_FILE}")
    message(NOTICE
      "bigbook: the book source ${ECO_FILE} is missing, so no main book is built.\n"
      "bigbook: it comes with Debian's scid-data package: apt-get install scid-data\n"
      "bigbook: (or configure with -DTARVIK_ECO_FILE=/path/to/scid.eco).")
    return()
  endif()

  file(MAKE_DIRECTORY "${WORK_DIR}")
  get_filename_component(output_dir "${OUTPUT}" DIRECTORY)
  file(MAKE_DIRECTORY "${output_dir}")

  message(STATUS "bigbook: converting ${ECO_FILE} to ${WORK_DIR}/feed.txt")
  execute_process(
    COMMAND "${ECO2FEED}" "${ECO_FILE}" "${WORK_DIR}/feed.txt"
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "bigbook: eco2feed failed (${result})")
  endif()

  file(REMOVE "${WORK_DIR}/newbook.wtf" "${WORK_DIR}/bigbook.wtf")
  file(WRITE "${WORK_DIR}/feedbook_input.txt" "feedbook\nquit\n")
  message(STATUS "bigbook: feeding the book (progress in ${WORK_DIR}/feedbook.log)")
  execute_process(
    COMMAND "${ENGINE}"
    WORKING_DIRECTORY "${WORK_DIR}"
    INPUT_FILE "${WORK_DIR}/feedbook_input.txt"
    OUTPUT_FILE "${WORK_DIR}/feedbook.log"
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "bigbook: the engine failed (${result}); see ${WORK_DIR}/feedbook.log")
  endif()
  if(NOT EXISTS "${WORK_DIR}/newbook.wtf")
    message(FATAL_ERROR
      "bigbook: the engine wrote no ${WORK_DIR}/newbook.wtf "
      "(does this build know the \"feedbook\" command?)")
  endif()

  file(STRINGS "${WORK_DIR}/newbook.wtf" entries)
  list(LENGTH entries entry_count)
  if(entry_count EQUAL 0)
    message(FATAL_ERROR "bigbook: ${WORK_DIR}/newbook.wtf is empty")
  endif()
  foreach(target_file "${OUTPUT}" "${DATA_COPY}")
    execute_process(
      COMMAND "${CMAKE_COMMAND}" -E copy "${WORK_DIR}/newbook.wtf" "${target_file}"
      RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "bigbook: cannot copy the book to ${target_file}")
    endif()
    message(STATUS "bigbook: wrote ${target_file} with ${entry_count} entries")
  endforeach()
  return()
endif()

# ---- Configure mode: define the target. ----
set(TARVIK_ECO_FILE "/usr/share/scid/data/scid.eco"
  CACHE FILEPATH "ECO classification file (Scid format) the main book is built from")

add_custom_target(bigbook
  COMMAND "${CMAKE_COMMAND}"
    "-DECO_FILE=${TARVIK_ECO_FILE}"
    "-DECO2FEED=$<TARGET_FILE:eco2feed>"
    "-DENGINE=$<TARGET_FILE:tarvik>"
    "-DWORK_DIR=${CMAKE_BINARY_DIR}/bookgen"
    "-DOUTPUT=${CMAKE_BINARY_DIR}/data/bigbook.wtf"
    "-DDATA_COPY=${PROJECT_SOURCE_DIR}/data/bigbook.wtf"
    -P "${CMAKE_CURRENT_LIST_FILE}"
  COMMENT "Building the main book data/bigbook.wtf from the ECO file"
  VERBATIM)
add_dependencies(bigbook eco2feed tarvik)
