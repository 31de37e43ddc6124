# The training of the profile-guided build, run by the main build (see
# cmake/speed.cmake) in script mode:
#
#   cmake -DSOURCE_DIR=... -DBUILD_DIR=... -DDATA_DIR=... -DCXX=... -DCLANG=ON|OFF
#         -DARCH=... -DPIE=ON|OFF -DJOBS=... -DPROFDATA=... -P pgo_training.cmake
#
# 1. the instrumented programs in BUILD_DIR (the build tree's and the
# installed one), 2. their bench in an empty folder, which writes the profile
# into DATA_DIR, 3. (Clang) the profile merged, 4. the stamp the engine's
# objects wait for.

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "profile-guided build: failed: ${ARGN}")
  endif()
endfunction()

# A fresh profile each time: the counters of an earlier run would add up.
file(REMOVE_RECURSE ${DATA_DIR} ${BUILD_DIR}/training-folder)
file(MAKE_DIRECTORY ${DATA_DIR} ${BUILD_DIR}/training-folder)

run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BUILD_DIR} -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_CXX_COMPILER=${CXX} -DTARVIK_TESTS=OFF -DTARVIK_ARCH=${ARCH} -DTARVIK_PIE=${PIE}
    -DTARVIK_PGO=OFF
    -DTARVIK_PGO_PHASE=GENERATE -DTARVIK_PGO_DATA=${DATA_DIR})
# Its own job slots: the running make cannot lend its slots to a custom
# command.
run(${CMAKE_COMMAND} -E env --unset=MAKEFLAGS --unset=MFLAGS --unset=MAKELEVEL
    ${CMAKE_COMMAND} --build ${BUILD_DIR} --target tarvik tarvik_installed --parallel ${JOBS})
# Both programs: the installed one may have a build of the engine of its own.
foreach(program ${BUILD_DIR}/tarvik ${BUILD_DIR}/installed/tarvik)
  execute_process(COMMAND ${program} --data-dir ${BUILD_DIR}/training-folder bench
                  WORKING_DIRECTORY ${BUILD_DIR}/training-folder OUTPUT_QUIET
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "profile-guided build: the training run of ${program} failed")
  endif()
endforeach()
if(CLANG)
  file(GLOB raw ${DATA_DIR}/*.profraw)
  run(${PROFDATA} merge -o ${DATA_DIR}/tarvik.profdata ${raw})
endif()
file(TOUCH ${DATA_DIR}/trained.stamp)
