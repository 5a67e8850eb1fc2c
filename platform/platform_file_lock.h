// platform/platform_file_lock.h - the one service the log file's claim asks of each system that
// platform_pthread.cpp serves: its own kind of lock.
#pragma once

// Locks the file open as fd (at path) for this copy of the engine: true when another copy
// holds it already. A system that cannot lock a file leaves it unclaimed (false).
bool platform_file_lock_taken(const char* path, int fd);
