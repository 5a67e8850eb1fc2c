# WebAssembly (emscripten) options for every program. Threads are Web Workers sharing the
# memory, and main() runs on one of them (PROXY_TO_PTHREAD): the JavaScript thread that
# loaded the program stays free to take input messages while the engine thinks, and
# platform/platform_wasm.js hands them on. The memory is fixed (the engine needs a few
# megabytes): a growing shared memory slows every access from JavaScript.
add_compile_options(-pthread)
# emscripten's clang takes the greetings' long lines, each one string literal split over two
# source lines, for a missing comma between array elements.
add_compile_options(-Wno-string-concatenation)
add_link_options(
    -pthread -sPROXY_TO_PTHREAD=1 -sEXIT_RUNTIME=1 -sINITIAL_MEMORY=64MB
    -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_platform_message_in,_platform_message_end
    "SHELL:--pre-js ${CMAKE_CURRENT_SOURCE_DIR}/platform/platform_wasm.js")
