# Cross-build for 32-bit Windows with MinGW-w64 (Debian: g++-mingw-w64-i686), the engine's
# own platform. The posix thread model gives std::thread and std::mutex. Programs built here
# run under Wine (32-bit programs need Debian's wine32:i386), so ctest can run the tests on
# Linux.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(QUORVANEL_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
