# The libFuzzer build: the whole engine instrumented for coverage and compiled with
# AddressSanitizer and UndefinedBehaviorSanitizer, plus the fuzz targets in this folder.
# Only clang with libFuzzer can do it; elsewhere the option is switched off with a warning,
# so a g++ build never changes.
option(QUORVANEL_FUZZ "Build the libFuzzer targets (clang with -fsanitize=fuzzer only)" OFF)

if(QUORVANEL_FUZZ)
    include(CheckCXXSourceCompiles)
    set(CMAKE_REQUIRED_FLAGS "-fsanitize=fuzzer")
    check_cxx_source_compiles([[
        #include <cstddef>
        #include <cstdint>
        extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }
    ]] QUORVANEL_HAVE_LIBFUZZER)
    unset(CMAKE_REQUIRED_FLAGS)
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND QUORVANEL_HAVE_LIBFUZZER)
        # -O1 after the build type's flags: the fuzzer wants speed, the asserts stay on.
        add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                            -fno-sanitize-recover=all -O1 -g)
        add_link_options(-fsanitize=address,undefined)
    else()
        message(WARNING "QUORVANEL_FUZZ needs clang with libFuzzer; fuzz targets are not built")
        set(QUORVANEL_FUZZ OFF CACHE BOOL "" FORCE)
    endif()
endif()
