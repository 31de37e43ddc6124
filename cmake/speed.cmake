# Build modes for speed. None of them changes what the engine computes: the
# bench signature and every perft count stay the same; only the nodes per
# second differ.
#
#   TARVIK_ARCH   the instruction-set level, passed to the compiler as
#                 -march: x86-64-v2, x86-64-v3, native, or any value the
#                 compiler takes. Empty (the default) leaves the compiler's
#                 own target: baseline x86-64 with Debian's compilers, which
#                 runs on every 64-bit PC and is what the package ships.
#   TARVIK_PIE    OFF (the default): the programs of the build tree
#                 (build/tarvik, the tests and tools) are position-dependent
#                 executables, so that the search's many lookups in global
#                 tables take one instruction each instead of an address
#                 computation first (3-5% more nodes per second on x86-64).
#                 The installed program stays position-independent, as
#                 Debian builds its packages, from a second build of the
#                 engine (see package.cmake). ON: every program
#                 position-independent, from one build of the engine.
#   TARVIK_PGO    ON (the default): a Release build that can run where it is
#                 built is profile-guided. The build first makes instrumented
#                 copies of the programs (the build tree's and the installed
#                 one) in <build>/pgo-training, runs their bench there (the
#                 training), and then compiles the engine with the profile
#                 those runs wrote. OFF: a plain build.
#                 Cross builds, sanitizer and fuzz builds and other build
#                 types are always plain, as are compilers that cannot do it
#                 (GCC before 12, Clang without llvm-profdata).
#
# The instrumented copy is configured with TARVIK_PGO_PHASE=GENERATE; that
# phase is not meant to be set by hand.

set(TARVIK_ARCH "" CACHE STRING "Instruction-set level for -march (empty: the compiler's default)")
if(TARVIK_ARCH)
  add_compile_options(-march=${TARVIK_ARCH})
endif()

option(TARVIK_PIE "Position-independent programs in the build tree too (slower)" OFF)
# The engine library carries the choice to everything that links it; it is
# made explicit either way, whatever the compiler's own default.
add_library(tarvik_code_model INTERFACE)
set(TARVIK_POSITION_DEPENDENT OFF)
if(NOT EMSCRIPTEN AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  if(TARVIK_PIE)
    target_compile_options(tarvik_code_model INTERFACE -fPIE)
    target_link_options(tarvik_code_model INTERFACE -pie)
  else()
    set(TARVIK_POSITION_DEPENDENT ON)
    target_compile_options(tarvik_code_model INTERFACE -fno-pie)
    target_link_options(tarvik_code_model INTERFACE -no-pie)
  endif()
endif()

option(TARVIK_PGO "Profile-guided Release build, trained on bench" ON)
set(TARVIK_PGO_PHASE "" CACHE STRING "Internal: GENERATE in the instrumented training build")
set(TARVIK_PGO_DATA "${CMAKE_BINARY_DIR}/pgo-data" CACHE PATH "Folder of the execution profile")
mark_as_advanced(TARVIK_PGO_PHASE TARVIK_PGO_DATA)

find_program(TARVIK_LLVM_PROFDATA NAMES llvm-profdata llvm-profdata-14 llvm-profdata-15
             llvm-profdata-16)
mark_as_advanced(TARVIK_LLVM_PROFDATA)
set(pgo_clang OFF)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(pgo_clang ON)
endif()

# Called for each target of the engine once it is defined: with the profile,
# its objects wait for the training and are built from its profile.
function(tarvik_use_profile target)
  if(NOT pgo_possible)
    return()
  endif()
  # The link takes the options as well: with link-time optimisation much of
  # the optimising happens there.
  if(pgo_clang)
    set(use -fprofile-instr-use=${TARVIK_PGO_DATA}/tarvik.profdata -Wno-profile-instr-unprofiled
        -Wno-profile-instr-out-of-date)
  else()
    # Files the training never ran (the command loop's book tools) have no
    # profile; that is expected.
    set(use -fprofile-use=${TARVIK_PGO_DATA} -fprofile-prefix-path=${CMAKE_BINARY_DIR}
        -fprofile-correction -Wno-missing-profile)
  endif()
  target_compile_options(${target} PRIVATE ${use})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_link_options(${target} PRIVATE ${use})
  endif()
  get_target_property(sources ${target} SOURCES)
  set_source_files_properties(${sources} TARGET_DIRECTORY ${target} PROPERTIES
                              OBJECT_DEPENDS ${TARVIK_PGO_DATA}/trained.stamp)
  add_dependencies(${target} pgo-training)
endfunction()

set(pgo_possible OFF)

# GCC names each object's profile after the object's path; with the build
# folder as prefix the training build and this one give the same names.
if(TARVIK_PGO_PHASE STREQUAL "GENERATE")
  if(pgo_clang)
    add_compile_options(-fprofile-instr-generate=${TARVIK_PGO_DATA}/%m.profraw)
    add_link_options(-fprofile-instr-generate=${TARVIK_PGO_DATA}/%m.profraw)
  else()
    # One thread: the counters need no atomic updates.
    add_compile_options(-fprofile-generate=${TARVIK_PGO_DATA} -fprofile-update=single
                        -fprofile-prefix-path=${CMAKE_BINARY_DIR})
    add_link_options(-fprofile-generate=${TARVIK_PGO_DATA})
  endif()
  return()
elseif(TARVIK_PGO_PHASE)
  message(FATAL_ERROR "TARVIK_PGO_PHASE is GENERATE or empty, not ${TARVIK_PGO_PHASE}")
endif()

if(TARVIK_PGO AND CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT CMAKE_CROSSCOMPILING
   AND NOT EMSCRIPTEN AND NOT TARVIK_SANITIZE AND NOT TARVIK_TSAN AND NOT TARVIK_FUZZ)
  if(pgo_clang AND TARVIK_LLVM_PROFDATA)
    set(pgo_possible ON)
  elseif(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12)
    set(pgo_possible ON)
  else()
    message(STATUS "Profile-guided build not available with this compiler: a plain build")
  endif()
endif()


if(pgo_possible)
  include(ProcessorCount)
  ProcessorCount(pgo_jobs)
  if(pgo_jobs EQUAL 0)
    set(pgo_jobs 2)
  endif()
  # Any change of the engine's code trains again.
  file(GLOB_RECURSE pgo_inputs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*.cpp
       ${PROJECT_SOURCE_DIR}/src/*.h)
  add_custom_command(
    OUTPUT ${TARVIK_PGO_DATA}/trained.stamp
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
            -DBUILD_DIR=${CMAKE_BINARY_DIR}/pgo-training -DDATA_DIR=${TARVIK_PGO_DATA}
            -DCXX=${CMAKE_CXX_COMPILER} -DCLANG=${pgo_clang} -DARCH=${TARVIK_ARCH} -DPIE=${TARVIK_PIE}
            -DJOBS=${pgo_jobs} -DPROFDATA=${TARVIK_LLVM_PROFDATA}
            -P ${PROJECT_SOURCE_DIR}/cmake/pgo_training.cmake
    DEPENDS ${pgo_inputs} ${PROJECT_SOURCE_DIR}/cmake/pgo_training.cmake
    COMMENT "Training run for the profile-guided build (an instrumented bench)"
    VERBATIM USES_TERMINAL)
  add_custom_target(pgo-training DEPENDS ${TARVIK_PGO_DATA}/trained.stamp)
  message(STATUS "Profile-guided build: trained on bench in ${CMAKE_BINARY_DIR}/pgo-training")
endif()
