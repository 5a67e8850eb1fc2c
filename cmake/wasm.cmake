# Build for WebAssembly with Debian's emscripten (3.1.6): the engine, the bench and the tests
# as JavaScript and WebAssembly files that node runs, and the engine once more as a Web
# Worker for the browser (quorvanel-web.js). ctest runs the programs under node, as the ARM
# builds run under qemu.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# emscripten 3.1.6's loader breaks on node 20's built-in fetch; without it the loader reads
# the .wasm file from disk as it does on older node.
find_program(QUORVANEL_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${QUORVANEL_NODE};--no-experimental-fetch"
    CACHE STRING "Runs the programs built here" FORCE)
# emscripten's JavaScript optimizer, run when linking, finds Debian's acorn only on NODE_PATH
# under node 20.
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
