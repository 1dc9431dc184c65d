# Manual pages, the pkg-config file and the release packages (CPack).
# Included at the end of the top-level CMakeLists.txt, so that every program
# target is known here.

# The programs that are shipped: angles, and angles-batch where it is built.
set(ANGLES_PROGRAMS angles)
if(TARGET angles-batch)
  list(APPEND ANGLES_PROGRAMS angles-batch)
endif()

# ---- cmake --install: manual pages, and pkg-config beside the CMake package ----
if(NOT WIN32)
  foreach(program IN LISTS ANGLES_PROGRAMS)
    install(FILES ${PROJECT_SOURCE_DIR}/man/${program}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endforeach()
endif()

# angles.pc names its prefix relative to its own directory (libdir/pkgconfig).
file(RELATIVE_PATH ANGLES_PC_PREFIX "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
string(REGEX REPLACE "/$" "" ANGLES_PC_PREFIX "${ANGLES_PC_PREFIX}")
# angles: the C++ library; angles-c: the C interface, shared; angles-c-static:
# the C interface as one archive (pkg-config --static adds what it needs).
foreach(pc angles angles-c angles-c-static)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/${pc}.pc.in ${PROJECT_BINARY_DIR}/${pc}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${pc}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()

# ---- release packages ----
# A package's files are installed by components that only CPack asks for
# (EXCLUDE_FROM_ALL), so cmake --install keeps its own layout:
#   package_programs  the programs and their compressed manual pages (Linux)
#   package_archive   README.md, LICENSE and CHANGELOG.md at the top (tar.gz)
#   package_sqlite    the SQLite extension, lib/angles.so (tar.gz; the .deb of
#                     it is libsqlite3-mod-angles, scripts/make-debs.sh)
#   package_deb       copyright, changelog and lintian overrides (.deb)
#   package_windows   the programs, angles_c.dll and CR LF text files at the
#                     top, the C interface's import library and headers (zip)
set(ANGLES_PACKAGE_CONTACT "The angles developers <angles@example.org>"
    CACHE STRING "Maintainer of the .deb packages: name <address>")
set(ANGLES_PACKAGE_FILES ${PROJECT_BINARY_DIR}/package-files)
file(MAKE_DIRECTORY ${ANGLES_PACKAGE_FILES})

if(WIN32)
  foreach(program IN LISTS ANGLES_PROGRAMS)
    install(TARGETS ${program} RUNTIME DESTINATION . COMPONENT package_windows EXCLUDE_FROM_ALL)
  endforeach()
  # The C interface for a C program: angles_c.dll beside the programs (Windows
  # finds a DLL in the directory of the program that loads it), its import
  # library in lib/, and in include/angles/ angles.h with the version header it
  # includes; the header's text is the tree's, byte for byte.
  if(TARGET angles_c_shared)
    install(TARGETS angles_c_shared
            RUNTIME DESTINATION . COMPONENT package_windows EXCLUDE_FROM_ALL
            ARCHIVE DESTINATION lib COMPONENT package_windows EXCLUDE_FROM_ALL)
    install(FILES ${PROJECT_SOURCE_DIR}/include/angles/angles.h
                  ${ANGLES_GENERATED_INCLUDE}/angles/angles_version.h
            DESTINATION include/angles COMPONENT package_windows EXCLUDE_FROM_ALL)
  endif()
  # Text as a Windows editor shows it: every line ended by CR LF.
  foreach(pair README.md:README.txt LICENSE:LICENSE.txt CHANGELOG.md:CHANGELOG.txt)
    string(REPLACE ":" ";" pair "${pair}")
    list(GET pair 0 source)
    list(GET pair 1 target)
    file(READ ${PROJECT_SOURCE_DIR}/${source} text)
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${ANGLES_PACKAGE_FILES}/${target} "${text}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${source})
    install(FILES ${ANGLES_PACKAGE_FILES}/${target} DESTINATION . COMPONENT package_windows
            EXCLUDE_FROM_ALL)
  endforeach()
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win32)
  set(CPACK_COMPONENTS_ALL package_windows)
else()
  find_program(ANGLES_GZIP gzip REQUIRED)
  set(generated "")
  # Manual pages and the changelog compressed as Debian wants: gzip -9, no
  # name or time stamp inside.
  foreach(program IN LISTS ANGLES_PROGRAMS)
    set(page ${ANGLES_PACKAGE_FILES}/${program}.1)
    add_custom_command(OUTPUT ${page}.gz
      COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/man/${program}.1 ${page}
      COMMAND ${ANGLES_GZIP} -9nf ${page}
      DEPENDS ${PROJECT_SOURCE_DIR}/man/${program}.1
      VERBATIM)
    list(APPEND generated ${page}.gz)
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
            COMPONENT package_programs EXCLUDE_FROM_ALL)
    install(FILES ${page}.gz DESTINATION share/man/man1 COMPONENT package_programs EXCLUDE_FROM_ALL)
  endforeach()
  add_custom_command(OUTPUT ${ANGLES_PACKAGE_FILES}/changelog.gz
    COMMAND ${CMAKE_COMMAND} -DCHANGELOG=${PROJECT_SOURCE_DIR}/CHANGELOG.md
            -DVERSION=${PROJECT_VERSION} -DMAINTAINER=${ANGLES_PACKAGE_CONTACT}
            -DGZIP=${ANGLES_GZIP} -DOUTPUT=${ANGLES_PACKAGE_FILES}/changelog.gz
            -P ${PROJECT_SOURCE_DIR}/cmake/DebianChangelog.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/cmake/DebianChangelog.cmake
    VERBATIM)
  list(APPEND generated ${ANGLES_PACKAGE_FILES}/changelog.gz)
  add_custom_target(angles_package_files ALL DEPENDS ${generated})

  set(overrides "")
  foreach(program IN LISTS ANGLES_PROGRAMS)
    list(APPEND overrides
         "${PROJECT_NAME}: statically-linked-binary [usr/${CMAKE_INSTALL_BINDIR}/${program}]")
  endforeach()
  string(JOIN "\n" ANGLES_LINTIAN_STATIC ${overrides})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/lintian-overrides.in
                 ${ANGLES_PACKAGE_FILES}/lintian-overrides @ONLY)

  install(FILES README.md LICENSE CHANGELOG.md DESTINATION . COMPONENT package_archive
          EXCLUDE_FROM_ALL)
  if(TARGET angles_sqlite)
    install(TARGETS angles_sqlite LIBRARY DESTINATION lib COMPONENT package_sqlite
            EXCLUDE_FROM_ALL)
  endif()
  install(FILES LICENSE DESTINATION share/doc/${PROJECT_NAME} RENAME copyright
          COMPONENT package_deb EXCLUDE_FROM_ALL)
  install(FILES ${ANGLES_PACKAGE_FILES}/changelog.gz DESTINATION share/doc/${PROJECT_NAME}
          COMPONENT package_deb EXCLUDE_FROM_ALL)
  install(FILES ${ANGLES_PACKAGE_FILES}/lintian-overrides DESTINATION share/lintian/overrides
          RENAME ${PROJECT_NAME} COMPONENT package_deb EXCLUDE_FROM_ALL)

  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    set(CPACK_GENERATOR TGZ DEB)
    set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-Linux-x86_64)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
  else()
    # The 32-bit build ships as a .deb for i386 only.
    set(CPACK_GENERATOR DEB)
    set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-Linux-i686)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE i386)
  endif()
  # The per-generator choice of components is in the project config file.
  set(CPACK_COMPONENTS_ALL package_programs package_archive package_deb)
  if(TARGET angles_sqlite)
    list(APPEND CPACK_COMPONENTS_ALL package_sqlite)
  endif()
  if(NOT ANGLES_STATIC_PROGRAM OR ANGLES_SANITIZE OR ANGLES_THREAD_SANITIZE)
    message(STATUS "angles: this build's programs are not static; "
                   "release packages come from the release, m32 and mingw presets")
  endif()
endif()

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "The angles developers")
set(CPACK_PACKAGE_CONTACT "${ANGLES_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
# Components decide what goes in; each build makes one package per generator.
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
# An archive unpacks into one directory named as the archive.
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/AnglesCPackOptions.cmake)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The programs are static: nothing to depend on.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
# The synopsis is CPACK_PACKAGE_DESCRIPTION_SUMMARY; this is the text below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "angles takes two points of a three-dimensional integer grid as six
command-line arguments and prints the two whole-degree direction angles of
the move from the first point to the second: the heading uY and the pitch uX.
Every step of the computation shows in the digits: fixed-point coordinates,
truncated integer square roots, arc cosines in 80-bit x87 extended precision
and truncation to whole degrees; the same digits on every build.")
if(TARGET angles-batch)
  string(APPEND CPACK_DEBIAN_PACKAGE_DESCRIPTION "
angles-batch reads many moves, one per line, and writes the same digits.")
endif()

include(CPack)
