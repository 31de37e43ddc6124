# The profile-guided build, run by the profile-build target (cmake/speed.cmake)
# in script mode:
#
#   cmake -DSOURCE_DIR=... -DBUILD_DIR=... -DCXX=... -DCXX_ID=... -DARCH=...
#         -DJOBS=... -DPROFDATA=... -DREFERENCE=... -P profile_build.cmake
#
# 1. an instrumented program in BUILD_DIR, 2. a training run of bench in an
# empty folder, 3. the optimised program in the same folder, 4. its bench
# signature compared with the one of REFERENCE (the plain build).

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "profile-build: failed: ${ARGN}")
  endif()
endfunction()

function(configure phase)
  run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BUILD_DIR} -DCMAKE_BUILD_TYPE=Release
      -DCMAKE_CXX_COMPILER=${CXX} -DTARVIK_TESTS=OFF -DTARVIK_ARCH=${ARCH} -DTARVIK_PGO=${phase}
      -DTARVIK_PGO_DATA=${BUILD_DIR}/pgo-data)
  run(${CMAKE_COMMAND} --build ${BUILD_DIR} --target tarvik --parallel ${JOBS})
endfunction()

# The bench signature (its node total) of a program.
function(signature program out)
  execute_process(COMMAND ${program} bench 6 OUTPUT_VARIABLE text RESULT_VARIABLE status)
  string(REGEX MATCH "Nodes searched: [0-9]+" line "${text}")
  if(NOT status EQUAL 0 OR NOT line)
    message(FATAL_ERROR "profile-build: ${program} bench gave no node count")
  endif()
  set(${out} "${line}" PARENT_SCOPE)
endfunction()

# 1. A fresh profile each time: a stale one would describe other code.
file(REMOVE_RECURSE ${BUILD_DIR}/pgo-data ${BUILD_DIR}/pgo-train)
file(MAKE_DIRECTORY ${BUILD_DIR}/pgo-data ${BUILD_DIR}/pgo-train)
message(STATUS "profile-build: instrumented program")
configure(GENERATE)

# 2. Training: the search as bench runs it, in an empty folder (no books).
message(STATUS "profile-build: training run (bench)")
execute_process(COMMAND ${BUILD_DIR}/tarvik bench WORKING_DIRECTORY ${BUILD_DIR}/pgo-train
                OUTPUT_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "profile-build: the training run failed")
endif()
if(CXX_ID MATCHES "Clang")
  if(NOT PROFDATA)
    message(FATAL_ERROR "profile-build: Clang needs llvm-profdata (Debian package llvm)")
  endif()
  file(GLOB raw ${BUILD_DIR}/pgo-data/*.profraw)
  run(${PROFDATA} merge -o ${BUILD_DIR}/pgo-data/tarvik.profdata ${raw})
endif()

# 3. The optimised program.
message(STATUS "profile-build: optimised program")
configure(USE)

# 4. The same search as the plain build.
signature(${BUILD_DIR}/tarvik built)
signature(${REFERENCE} reference)
if(NOT built STREQUAL reference)
  message(FATAL_ERROR "profile-build: bench differs: ${built} against ${reference} of ${REFERENCE}")
endif()
message(STATUS "profile-build: ${BUILD_DIR}/tarvik is ready (bench 6: ${built})")
