# Cross-build for 32-bit x86 Linux with Debian's i686 cross compiler (g++-i686-linux-gnu),
# linked statically: qemu-i386 (Debian: qemu-user) then runs the programs on a machine whose
# kernel cannot run 32-bit programs, where Wine cannot run the 32-bit .exe either. The code is
# generated as for 32-bit Windows, so the bench built here computes what the 32-bit .exe
# computes: CMakeLists.txt adds -msse2 -mfpmath=sse for every 32-bit x86 target and
# -ffp-contract=off everywhere, and MinGW-w64's i686 compiler targets the Pentium Pro by
# default, named here as well. Meant for quorvanel-bench (-DBUILD_TESTING=OFF): the tests that
# start programs would need the kernel to run them.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
# Link-time optimisation needs the archiver and indexer that understand GCC's LTO objects.
set(CMAKE_AR i686-linux-gnu-gcc-ar CACHE FILEPATH "Archiver")
set(CMAKE_RANLIB i686-linux-gnu-gcc-ranlib CACHE FILEPATH "Archive indexer")
set(CMAKE_CXX_FLAGS_INIT "-march=pentiumpro")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

set(CMAKE_FIND_ROOT_PATH /usr/i686-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-i386)
