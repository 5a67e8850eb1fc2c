# WebAssembly (emscripten) programs. The engine, the bench and the tests are node programs
# that use the machine's files directly (NODERAWFS), as their Linux builds do; quorvanel-web
# is the engine once more for a browser's Web Worker, its files (the log) in memory; and
# quorvanel-rules is the rules alone, a module the page calls for the legal moves.
#
# main() runs on a thread of its own (PROXY_TO_PTHREAD): the JavaScript thread that loaded
# the program stays free to take input while the engine thinks, and
# platform/platform_wasm.js hands it on. The memory is fixed (the engine needs a few
# megabytes): a growing shared memory slows every access from JavaScript.
#
# A thread is a Web Worker that loads the program before it runs: the workers of main(), the
# input reader and the time of day (platform/platform_wasm.cpp) are loaded while the program
# starts, not while the first search runs beside a worker loading.
#
# Functions are not inlined across source files (no link-time optimisation here), and V8 does
# not inline WebAssembly calls either: binaryen inlines more at link time, the small functions
# and those with loops (the rules' queries, the move generator's helpers), and optimises the
# result once more.
set(wasm_pre_js ${CMAKE_CURRENT_SOURCE_DIR}/platform/platform_wasm.js)
set(wasm_inlining
    --inline-functions-with-loops --always-inline-max-function-size=40
    --flexible-inline-max-function-size=400 -O4)
list(JOIN wasm_inlining "," wasm_inlining)
set(wasm_program_options
    -pthread -sPROXY_TO_PTHREAD=1 -sPTHREAD_POOL_SIZE=3 -sEXIT_RUNTIME=1 -sINITIAL_MEMORY=64MB
    -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_platform_message_in,_platform_message_end
    -sBINARYEN_EXTRA_PASSES=${wasm_inlining} "SHELL:--pre-js ${wasm_pre_js}")

# The package's engine runs in a browser's Web Worker and in node's worker threads alike.
add_executable(quorvanel-web frontend/main.cpp)
target_link_libraries(quorvanel-web PRIVATE quorvanel_core)
target_link_options(quorvanel-web PRIVATE -sENVIRONMENT=web,worker,node)
foreach(target quorvanel quorvanel-bench quorvanel_tests quorvanel-web)
    if(NOT TARGET ${target})
        continue()
    endif()
    target_link_options(${target} PRIVATE ${wasm_program_options})
    if(NOT target STREQUAL quorvanel-web)
        target_link_options(${target} PRIVATE -sNODERAWFS=1)
    endif()
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${wasm_pre_js})
endforeach()

# Called on the page's own thread, which may not block. Built from its sources without
# threads: a module without shared memory loads on any page, cross-origin isolated or not.
file(GLOB rules_sources CONFIGURE_DEPENDS rules/*.cpp)
add_executable(quorvanel-rules web/rules.cpp tools/game_mirror.cpp frontend/str.cpp ${rules_sources})
target_include_directories(quorvanel-rules PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
get_target_property(rules_compile_options quorvanel-rules COMPILE_OPTIONS)
list(REMOVE_ITEM rules_compile_options -pthread)
set_target_properties(quorvanel-rules PROPERTIES COMPILE_OPTIONS "${rules_compile_options}")
target_link_options(quorvanel-rules PRIVATE
    -sINITIAL_MEMORY=16MB -sMODULARIZE=1 -sEXPORT_NAME=QuorvanelRules
    -sENVIRONMENT=web,worker,node -sEXPORTED_FUNCTIONS=_web_rules_position
    -sEXPORTED_RUNTIME_METHODS=ccall)

# The bench under node: the perft counts of both variants and the search suite's total, the
# figures of the x86-64 build.
if(BUILD_TESTING)
    add_test(NAME bench_perft_normal COMMAND quorvanel-bench perft 5)
    add_test(NAME bench_perft_knightmate COMMAND quorvanel-bench perft --variant knightmate 5)
    add_test(NAME bench_search COMMAND quorvanel-bench search)
    set_tests_properties(bench_perft_normal PROPERTIES
        PASS_REGULAR_EXPRESSION "perft 5: 4865609 leaves")
    set_tests_properties(bench_perft_knightmate PROPERTIES
        PASS_REGULAR_EXPRESSION "perft 5: 3249033 leaves")
    set_tests_properties(bench_search PROPERTIES
        PASS_REGULAR_EXPRESSION "total nodes 11715324 ")
endif()

# A launcher for the node engine that may be copied to any folder: the engine's files stay in
# this build, and the engine takes the launcher's folder for its own (its log goes there), as
# a copy of the Linux program does. The end-to-end tests run copies of the engine this way.
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/quorvanel-launcher.js CONTENT
"// Starts the WebAssembly engine built in ${CMAKE_BINARY_DIR}; run it with node.
require(\"$<TARGET_FILE:quorvanel>\");
")
