# The training of the profile-guided build, run by the main build (see
# cmake/speed.cmake) in script mode:
#
#   cmake -DSOURCE_DIR=... -DBUILD_DIR=... -DDATA_DIR=... -DCXX=... -DCLANG=ON|OFF
#         -DARCH=... -DPIE=ON|OFF -DJOBS=... -DPROFDATA=... -P pgo_training.cmake
#
# 1. an instrumented program in BUILD_DIR, 2. its bench in an empty folder,
# which writes the profile into DATA_DIR, 3. (Clang) the profile merged,
# 4. the stamp the engine's objects wait for.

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
    ${CMAKE_COMMAND} --build ${BUILD_DIR} --target tarvik --parallel ${JOBS})
execute_process(COMMAND ${BUILD_DIR}/tarvik bench WORKING_DIRECTORY ${BUILD_DIR}/training-folder
                OUTPUT_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "profile-guided build: the training run failed")
endif()
if(CLANG)
  file(GLOB raw ${DATA_DIR}/*.profraw)
  run(${PROFDATA} merge -o ${DATA_DIR}/tarvik.profdata ${raw})
endif()
file(TOUCH ${DATA_DIR}/trained.stamp)
