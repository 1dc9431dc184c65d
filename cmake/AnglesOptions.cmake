# Compiler settings every target of the project shares, chosen by compiler.

# What a compiler without GCC's extensions gets: the software unit, with every
# fallback of src/angles/wide/compiler_support.h taken (no 128-bit integer, no
# builtins, no attributes), so that a GCC or Clang build can show it.
option(ANGLES_PORTABLE "Build the software unit on standard C++ alone (every compiler fallback)"
       OFF)
if(ANGLES_PORTABLE AND NOT ANGLES_UNIT STREQUAL "software")
  message(FATAL_ERROR "ANGLES_PORTABLE=ON builds what a compiler without GCC's extensions gets, "
                      "the software unit: set ANGLES_UNIT=software too")
endif()

if(CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang|AppleClang)$"
   AND NOT CMAKE_CXX_COMPILER_FRONTEND_VARIANT STREQUAL "MSVC")
  set(ANGLES_COMPILER_STYLE gnu)
elseif(MSVC)
  # cl and clang-cl: the same command-line syntax.
  set(ANGLES_COMPILER_STYLE msvc)
else()
  set(ANGLES_COMPILER_STYLE other)
  message(STATUS "angles: no flags known for ${CMAKE_CXX_COMPILER_ID}; building with its "
                 "defaults (the software unit needs no host floating point)")
endif()

if(ANGLES_COMPILER_STYLE STREQUAL "gnu")
  # Each extended operation must round once, in source order: no fast-math and
  # no contraction (x87 has no FMA, but say it anyway for other back ends).
  add_compile_options(-fno-fast-math -ffp-contract=off)
elseif(ANGLES_COMPILER_STYLE STREQUAL "msvc")
  # The same promise in MSVC's terms: no contraction, no reassociation, the
  # floating-point environment honoured. (The software unit, the only one an
  # MSVC build can have, does its arithmetic in integers anyway.)
  add_compile_options(/fp:strict)
endif()

if(MINGW)
  # No link time in the PE file header and a DLL's export table: ld writes the
  # current time there unless SOURCE_DATE_EPOCH is set, and the programs built
  # for the tests are the ones the release zip holds, byte for byte the same
  # from any build of a commit.
  add_link_options(LINKER:--no-insert-timestamp)
endif()

# Instrumented builds exist for GCC and Clang only.
if((ANGLES_SANITIZE OR ANGLES_THREAD_SANITIZE OR ANGLES_BUILD_FUZZ OR ANGLES_COVERAGE)
   AND NOT ANGLES_COMPILER_STYLE STREQUAL "gnu")
  message(FATAL_ERROR "ANGLES_SANITIZE, ANGLES_THREAD_SANITIZE, ANGLES_BUILD_FUZZ and "
                      "ANGLES_COVERAGE need GCC or Clang "
                      "(found ${CMAKE_CXX_COMPILER_ID})")
endif()

if(ANGLES_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

if(ANGLES_THREAD_SANITIZE)
  # For the worker threads of angles-batch and the engine's shared table.
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

if(ANGLES_BUILD_FUZZ)
  # Coverage feedback from the library and the front end too, not only from
  # the fuzz targets' own files.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(ANGLES_COVERAGE)
  # Atomic counters: angles-batch's worker threads run the same code at
  # once, and plain counters lose and tear updates (gcov then reads
  # negative counts).
  add_compile_options(--coverage -O0 -fprofile-update=atomic)
  add_link_options(--coverage)
endif()

# Every warning the compiler offers that the code is meant to be free of, as
# errors. And the private headers, by their path from the top of the tree
# ("src/angles/whole_degree.h"), so that an include line says whether it is
# public (<angles/...>, "angles/...") or not: the top is on the PRIVATE path of
# every target built here and on no PUBLIC or INTERFACE one, so nothing
# installed carries it (tests/check_layers.sh holds who may include what).
function(angles_strict target)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  if(ANGLES_COMPILER_STYLE STREQUAL "gnu")
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wconversion -Wsign-conversion
                                             -Wshadow -Wpedantic -Werror)
  elseif(ANGLES_COMPILER_STYLE STREQUAL "msvc")
    # /permissive-: standard conformance, so that what compiles here compiles
    # with the other compilers too.
    target_compile_options(${target} PRIVATE /W4 /WX /permissive-)
  endif()
endfunction()

# The libraries' objects go into the static archives, the shared C library and
# the Python extension alike: position-independent (what Debian's compilers
# already give executables, so nothing changes for the programs), and with
# only what is marked for export visible outside the image that holds them.
function(angles_library target)
  angles_strict(${target})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON
                                             CXX_VISIBILITY_PRESET hidden
                                             VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# What every shipped program gets: its place at the top of the build tree
# (build/PRESET/NAME, where scripts and the tests look for it), and a static
# image, which has no dynamic loading to do at start-up (scripts start
# `angles` once per pair of points).
function(angles_program target)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
  angles_strict(${target})
  if(ANGLES_STATIC_PROGRAM AND NOT ANGLES_SANITIZE AND NOT ANGLES_THREAD_SANITIZE)
    target_link_options(${target} PRIVATE -static)
  endif()
endfunction()
