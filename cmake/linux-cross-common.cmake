# What the Linux cross toolchain files share: Debian's cross compiler for
# QUORVANEL_CROSS_TRIPLET, and QUORVANEL_CROSS_EMULATOR (qemu's user-mode emulator for the
# target) to run the programs built here, so ctest runs the tests on this machine.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${QUORVANEL_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${QUORVANEL_CROSS_TRIPLET}-g++)
# Link-time optimisation needs the archiver and indexer that understand GCC's LTO objects.
set(CMAKE_AR ${QUORVANEL_CROSS_TRIPLET}-gcc-ar CACHE FILEPATH "Archiver")
set(CMAKE_RANLIB ${QUORVANEL_CROSS_TRIPLET}-gcc-ranlib CACHE FILEPATH "Archive indexer")

set(CMAKE_FIND_ROOT_PATH /usr/${QUORVANEL_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Linked statically, a program needs none of the target's shared libraries: the emulator runs
# it as it is (no -L pointing at the cross libraries), a program that starts it names only the
# emulator and the program, and it can be copied to a board as one file.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QUORVANEL_CROSS_EMULATOR})
