# Cross-build for 64-bit Windows with MinGW-w64 (Debian: g++-mingw-w64-x86-64). The posix
# thread model gives std::thread and std::mutex. Programs built here run under Wine's 64-bit
# loader, so ctest can run the tests on Linux.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QUORVANEL_MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
