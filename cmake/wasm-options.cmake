# WebAssembly (emscripten) options for every object: threads are Web Workers sharing the
# memory (cmake/wasm-targets.cmake links the programs).
add_compile_options(-pthread)
# emscripten's clang takes the greetings' long lines, each one string literal split over two
# source lines, for a missing comma between array elements.
add_compile_options(-Wno-string-concatenation)
