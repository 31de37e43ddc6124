# Installation and the Debian package.
#
# `cmake --install build` lays the program out as Debian's chess engines are:
# the program in games/, its data folder (levels, styles, guide books, and
# the main book when the bigbook target has built it) in share/games/tarvik/,
# the manual page tarvik(6) and the documents in share/doc/tarvik/.
# `cpack -G DEB` in the build folder (or the `package` target) packs the same
# tree under /usr into tarvik_VERSION_ARCH.deb.

include(GNUInstallDirs)
set(TARVIK_INSTALL_BINDIR games CACHE STRING "Folder of the installed program")
set(TARVIK_INSTALL_DATADIR share/games/tarvik CACHE STRING "Data folder of the installed program")
# Folders that install creates get the usual modes whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The installed program: the same source as build/tarvik, built with the path
# from its own folder to its data folder, so that it works there from any
# working directory. Being relative, the path holds under any prefix and in a
# package unpacked anywhere.
if(IS_ABSOLUTE "${TARVIK_INSTALL_DATADIR}")
  set(data_from_program "${TARVIK_INSTALL_DATADIR}")
elseif(IS_ABSOLUTE "${TARVIK_INSTALL_BINDIR}")
  set(data_from_program "${CMAKE_INSTALL_PREFIX}/${TARVIK_INSTALL_DATADIR}")
else()
  file(RELATIVE_PATH data_from_program "/${TARVIK_INSTALL_BINDIR}" "/${TARVIK_INSTALL_DATADIR}")
endif()
# With GCC and Clang it is a position-independent executable, as Debian builds
# its packages (the system loads it at a random address). Where the build
# tree's programs are position-dependent, it links its own build of the
# engine, trained for the profile-guided build like the other. That build
# takes -fPIE rather than a library's -fPIC, which would treat the engine's
# functions as replaceable at load time.
if(TARVIK_POSITION_DEPENDENT)
  tarvik_add_engine(tarvik_engine_pie)
  target_compile_options(tarvik_engine_pie PRIVATE -fPIE)
  set(installed_engine tarvik_engine_pie)
else()
  set(installed_engine tarvik_engine)
endif()
add_executable(tarvik_installed src/main/main.cpp)
set_target_properties(tarvik_installed PROPERTIES
  OUTPUT_NAME tarvik
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/installed)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(tarvik_installed PRIVATE -fPIE)
  target_link_options(tarvik_installed PRIVATE -pie)
endif()
target_link_libraries(tarvik_installed PRIVATE ${installed_engine} tarvik_warnings)
tarvik_use_profile(tarvik_installed)
target_compile_definitions(tarvik_installed PRIVATE
  TARVIK_VERSION="${TARVIK_VERSION}" TARVIK_INSTALLED_DATA_DIR="${data_from_program}")
# Read-only relocations, as Debian builds its packages.
target_link_options(tarvik_installed PRIVATE -Wl,-z,relro -Wl,-z,now)

if(TARGET tarvik_tests)
  # The command-line tests lay out an installed tree with this program.
  target_compile_definitions(tarvik_tests PRIVATE
    TARVIK_VERSION="${TARVIK_VERSION}"
    TARVIK_INSTALLED_BINARY="$<TARGET_FILE:tarvik_installed>"
    TARVIK_INSTALL_BINDIR="${TARVIK_INSTALL_BINDIR}"
    TARVIK_INSTALL_DATADIR="${TARVIK_INSTALL_DATADIR}"
    TARVIK_SOURCE_DATA_DIR="${PROJECT_SOURCE_DIR}/data")
  add_dependencies(tarvik_tests tarvik_installed)
endif()

# The Debian changelog's newest entry must be this release; its date is the
# manual page's and its signer is the package's maintainer.
set(changelog ${PROJECT_SOURCE_DIR}/packaging/changelog)
file(STRINGS ${changelog} changelog_head LIMIT_COUNT 1)
file(STRINGS ${changelog} changelog_signed REGEX "^ -- " LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^tarvik \\(([^)]+)\\)" OR NOT CMAKE_MATCH_1 STREQUAL TARVIK_VERSION)
  message(FATAL_ERROR "packaging/changelog: the newest entry is not for version "
                      "${TARVIK_VERSION}; add one for it")
endif()
if(NOT changelog_signed MATCHES "^ -- (.+>)  [A-Z][a-z][a-z], ([0-9]+ [A-Z][a-z][a-z] [0-9]+) ")
  message(FATAL_ERROR "packaging/changelog: the newest entry has no signature line")
endif()
set(TARVIK_MAINTAINER "${CMAKE_MATCH_1}")
set(TARVIK_RELEASE_DATE "${CMAKE_MATCH_2}")

# Debian keeps manual pages and documents compressed (gzip -9n, so that the
# same input gives the same bytes).
set(doc_build ${CMAKE_BINARY_DIR}/doc)
configure_file(${PROJECT_SOURCE_DIR}/doc/tarvik.6.in ${doc_build}/tarvik.6 @ONLY)
configure_file(${changelog} ${doc_build}/changelog COPYONLY)
configure_file(${PROJECT_SOURCE_DIR}/README.md ${doc_build}/README.md COPYONLY)
configure_file(${PROJECT_SOURCE_DIR}/doc/MEASUREMENTS.md ${doc_build}/MEASUREMENTS.md COPYONLY)
find_program(TARVIK_GZIP gzip)
if(NOT TARVIK_GZIP)
  message(FATAL_ERROR "gzip not found: it compresses the manual page and the documents")
endif()
foreach(doc tarvik.6 changelog README.md MEASUREMENTS.md)
  execute_process(COMMAND ${TARVIK_GZIP} -9nkf ${doc_build}/${doc} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "gzip failed on ${doc_build}/${doc}")
  endif()
endforeach()

install(TARGETS tarvik_installed RUNTIME DESTINATION ${TARVIK_INSTALL_BINDIR})
install(DIRECTORY data/ DESTINATION ${TARVIK_INSTALL_DATADIR})
install(FILES ${CMAKE_BINARY_DIR}/data/bigbook.wtf DESTINATION ${TARVIK_INSTALL_DATADIR}
        OPTIONAL)
install(FILES ${doc_build}/tarvik.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${doc_build}/changelog.gz
              ${doc_build}/README.md.gz ${doc_build}/MEASUREMENTS.md.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# ---- The Debian package. ----
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvik)
set(CPACK_PACKAGE_VERSION ${TARVIK_VERSION})
set(CPACK_PACKAGE_CONTACT "${TARVIK_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_PROVIDES chess-engine)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "pychess | scid")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "chess engine with strength levels, styles and opening books")
set(CPACK_PACKAGE_DESCRIPTION
    "tarvik is a chess engine that speaks the Universal Chess Interface (UCI):
add /usr/games/tarvik to a chess GUI such as pychess or Scid as a UCI engine.
It offers strength levels from about 800 Elo to its full strength, playing
styles, eight opening repertoires, which the installed program finds from
any working directory, several analysis lines and a search on every core it
is given.")
# A cross build packs for its target, with Debian's name for it; the host
# cannot look up the target's library versions, so they are given here, as
# the native build finds them.
if(CMAKE_CROSSCOMPILING)
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
  elseif(CMAKE_SYSTEM_PROCESSOR STREQUAL "arm")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE armhf)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^i.86$")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE i386)
  endif()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34), libgcc-s1 (>= 3.3.1), libstdc++6 (>= 5.2)")
else()
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)
