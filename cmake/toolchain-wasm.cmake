# WebAssembly through emscripten (Debian's emscripten package). The CPU has
# no x87, so the library uses the software model of the extended unit; the
# tests run under Node through CTest's emulator.
#
# Emscripten calls itself a 32-bit x86 unless told otherwise, which would
# make the x87 this project's default unit: it is named a wasm32 first.
set(EMSCRIPTEN_SYSTEM_PROCESSOR wasm32)
find_program(ANGLES_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ANGLES_NODE})
set(ANGLES_EMSCRIPTEN_TOOLCHAIN /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
    CACHE FILEPATH "emscripten's own toolchain file")
include(${ANGLES_EMSCRIPTEN_TOOLCHAIN})
# Native WebAssembly exceptions (Node 17 and later run them): a try block
# costs nothing until something is thrown, where emscripten's JavaScript
# exceptions route every call inside one through JavaScript.
set(CMAKE_CXX_FLAGS_INIT "-fwasm-exceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fwasm-exceptions")
# -O2 rather than CMake's -O3 for Release, for a shorter build: each test
# executable is optimised again, whole, when it is linked.
set(CMAKE_CXX_FLAGS_RELEASE_INIT "-O2 -DNDEBUG")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-O2")
# Every program carries its module inside its JavaScript file: emscripten
# 3.1.6 loads a separate .wasm file with a fetch() of its path, which Node's
# own fetch refuses. Each grows its memory as it needs.
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -sSINGLE_FILE=1 -sALLOW_MEMORY_GROWTH=1")
# emscripten's JavaScript optimiser, run when a module is linked, needs
# acorn: Debian's node-acorn, which Node finds only under /usr/share/nodejs.
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
