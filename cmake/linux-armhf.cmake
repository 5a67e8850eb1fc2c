# Cross-build for 32-bit ARM Linux with hardware floating point (armhf: ARMv7, the Raspberry
# Pi 2 and later on a 32-bit system) with Debian's g++-arm-linux-gnueabihf. Programs built
# here run under qemu-arm (Debian: qemu-user), so ctest can run the tests on an x86-64
# machine.
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(QUORVANEL_CROSS_TRIPLET arm-linux-gnueabihf)
set(QUORVANEL_CROSS_EMULATOR qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
