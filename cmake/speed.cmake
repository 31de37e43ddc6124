# Build modes for speed. None of them changes what the engine computes: the
# bench signature and every perft count stay the same; only the nodes per
# second differ.
#
#   TARVIK_ARCH   the instruction-set level, passed to the compiler as
#                 -march: x86-64-v2, x86-64-v3, native, or any value the
#                 compiler takes. Empty (the default) leaves the compiler's
#                 own target: baseline x86-64 with Debian's compilers, which
#                 runs on every 64-bit PC and is what the package ships.
#   TARVIK_PGO    GENERATE: an instrumented program that writes an execution
#                 profile into TARVIK_PGO_DATA when it runs. USE: the
#                 optimised program built with that profile. Both phases
#                 use the same build folder (GCC finds its profile by the
#                 object files' paths).
#
# The target profile-build does all of it in <build>/pgo: an instrumented
# build, a training run of bench, the optimised build, and a check that its
# bench signature is the one of <build>/tarvik. The program is then
# <build>/pgo/tarvik.

set(TARVIK_ARCH "" CACHE STRING "Instruction-set level for -march (empty: the compiler's default)")
if(TARVIK_ARCH)
  add_compile_options(-march=${TARVIK_ARCH})
endif()

set(TARVIK_PGO "" CACHE STRING "Profile-guided optimisation phase: GENERATE or USE (empty: none)")
set(TARVIK_PGO_DATA "${CMAKE_BINARY_DIR}/pgo-data" CACHE PATH "Folder of the execution profile")
set(clang_profile "${TARVIK_PGO_DATA}/tarvik.profdata")
if(TARVIK_PGO STREQUAL "GENERATE")
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_compile_options(-fprofile-instr-generate=${TARVIK_PGO_DATA}/%m.profraw)
    add_link_options(-fprofile-instr-generate=${TARVIK_PGO_DATA}/%m.profraw)
  else()
    # One thread: the counters need no atomic updates.
    add_compile_options(-fprofile-generate=${TARVIK_PGO_DATA} -fprofile-update=single)
    add_link_options(-fprofile-generate=${TARVIK_PGO_DATA})
  endif()
elseif(TARVIK_PGO STREQUAL "USE")
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_compile_options(-fprofile-instr-use=${clang_profile} -Wno-profile-instr-unprofiled
                        -Wno-profile-instr-out-of-date)
  else()
    # Files the training never ran (the command loop's book tools) have no
    # profile; that is expected.
    add_compile_options(-fprofile-use=${TARVIK_PGO_DATA} -fprofile-correction
                        -Wno-missing-profile)
  endif()
elseif(TARVIK_PGO)
  message(FATAL_ERROR "TARVIK_PGO must be GENERATE, USE or empty, not ${TARVIK_PGO}")
endif()

# profile-build: only for a program that can run where it is built.
if(NOT CMAKE_CROSSCOMPILING AND NOT TARVIK_PGO AND NOT EMSCRIPTEN)
  include(ProcessorCount)
  ProcessorCount(profile_jobs)
  if(profile_jobs EQUAL 0)
    set(profile_jobs 2)
  endif()
  find_program(TARVIK_LLVM_PROFDATA NAMES llvm-profdata llvm-profdata-14 llvm-profdata-15
               llvm-profdata-16)
  add_custom_target(profile-build
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DBUILD_DIR=${CMAKE_BINARY_DIR}/pgo
            -DCXX=${CMAKE_CXX_COMPILER} -DCXX_ID=${CMAKE_CXX_COMPILER_ID} -DARCH=${TARVIK_ARCH}
            -DJOBS=${profile_jobs} -DPROFDATA=${TARVIK_LLVM_PROFDATA}
            -DREFERENCE=$<TARGET_FILE:tarvik> -P ${PROJECT_SOURCE_DIR}/cmake/profile_build.cmake
    USES_TERMINAL
    COMMENT "Profile-guided build in ${CMAKE_BINARY_DIR}/pgo")
  add_dependencies(profile-build tarvik)
endif()
