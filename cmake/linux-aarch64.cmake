# Cross-build for 64-bit ARM Linux (arm64: Raspberry Pi 3 and later on a 64-bit system, ARM
# servers) with Debian's g++-aarch64-linux-gnu. Programs built here run under qemu-aarch64
# (Debian: qemu-user), so ctest can run the tests on an x86-64 machine.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(QUORVANEL_CROSS_TRIPLET aarch64-linux-gnu)
set(QUORVANEL_CROSS_EMULATOR qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
