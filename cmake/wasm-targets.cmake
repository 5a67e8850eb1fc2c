# WebAssembly (emscripten) programs. The engine, the bench and the tests are node programs
# that use the machine's files directly (NODERAWFS), as their Linux builds do; quorvanel-web
# is the engine once more for a browser's Web Worker, its files (the log) in memory.
add_executable(quorvanel-web frontend/main.cpp)
target_link_libraries(quorvanel-web PRIVATE quorvanel_core)
target_link_options(quorvanel-web PRIVATE -sENVIRONMENT=web,worker)
foreach(target quorvanel quorvanel-bench quorvanel_tests quorvanel-web)
    if(NOT TARGET ${target})
        continue()
    endif()
    if(NOT target STREQUAL quorvanel-web)
        target_link_options(${target} PRIVATE -sNODERAWFS=1)
    endif()
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
                 ${CMAKE_CURRENT_SOURCE_DIR}/platform/platform_wasm.js)
endforeach()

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
