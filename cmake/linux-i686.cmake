# Cross-build for 32-bit x86 Linux with Debian's i686 cross compiler (g++-i686-linux-gnu),
# linked statically: qemu-i386 (Debian: qemu-user) then runs the programs on a machine whose
# kernel cannot run 32-bit programs, where Wine cannot run the 32-bit .exe either. The code is
# generated as for 32-bit Windows, so the bench built here computes what the 32-bit .exe
# computes: CMakeLists.txt adds -msse2 -mfpmath=sse for every 32-bit x86 target and
# -ffp-contract=off everywhere, and MinGW-w64's i686 compiler targets the Pentium Pro by
# default, named here as well. Meant for quorvanel-bench (-DBUILD_TESTING=OFF).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(QUORVANEL_CROSS_TRIPLET i686-linux-gnu)
set(QUORVANEL_CROSS_EMULATOR qemu-i386)
set(CMAKE_CXX_FLAGS_INIT "-march=pentiumpro")
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
