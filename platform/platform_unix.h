// platform/platform_unix.h - what platform_pthread.cpp and the two systems it serves (POSIX
// systems and emscripten) share beyond platform.h: each system's own lock on the log file, and
// the plain read of a descriptor, written once.
#pragma once

// Locks the file open as fd (at path) for this copy of the engine: true when another copy
// holds it already. A system that cannot lock a file leaves it unclaimed (false).
bool platform_file_lock_taken(const char* path, int fd);

// Reads up to size bytes from fd, again after an interrupted call: the bytes read, 0 at the
// end, -1 on an error.
int platform_fd_read(int fd, char* buf, int size);
