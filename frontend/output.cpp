// Protocol lines to the front end and the log file "chesslog.txt" beside the executable.
// The log is opened and closed for every entry, so nothing is lost when the engine dies; a
// claim held from start to end keeps a second copy in the same folder out of it.
#include "frontend/output.h"

#include <cstdio>
#include <cstring>

#include "frontend/str.h"
#include "platform/platform.h"

char       exe_directory[EXE_DIRECTORY_MAX + 1];
const char engine_version[] = "0.9f";
const int  engine_build     = 30;

namespace {

constexpr int LOG_ENTRY_MAX = 298;  // also the longest log path

// '/' when the path's first '/' comes before its first '\\' (or it has no '\\');
// otherwise '\\', so a path without any separator gets '\\'.
char separator_of(const char* path) {
    const int slash     = str_find_char(path, '/');
    const int backslash = str_find_char(path, '\\');
    if (slash >= 0 && (backslash < 0 || slash < backslash))
        return '/';
    return '\\';
}

// Copies of the engine that run from one folder at the same time, each with a log of its own.
constexpr int LOG_COPIES_MAX = 9;

// This run's log, "" when it keeps none; built once by log_start.
char log_file[LOG_ENTRY_MAX + 1];
// The descriptor holding the claim on log_file, or -1.
int log_claim = -1;

// The log of the copy-th copy running from the folder: chesslog.txt for the first.
void log_path(char* path, int copy) {
    if (copy == 1) {
        std::snprintf(path, LOG_ENTRY_MAX + 1, "%schesslog.txt", exe_directory);
    } else {
        std::snprintf(path, LOG_ENTRY_MAX + 1, "%schesslog-%d.txt", exe_directory, copy);
    }
}

}  // namespace

void exe_directory_from_path(char* dir, const char* path) {
    str_copy_bounded(dir, path, EXE_DIRECTORY_MAX);
    if (dir[0] != '\0') {
        // The file name is cut off whatever its ending: executables need not end in ".exe".
        const int last = str_find_last_char(dir, separator_of(dir));
        if (last > 0)
            dir[last + 1] = '\0';
    }
    const int len = static_cast<int>(std::strlen(dir));
    if (len == 0 || (dir[len - 1] != '/' && dir[len - 1] != '\\')) {
        const char separator[2] = {separator_of(dir), '\0'};
        str_append_bounded(dir, separator, EXE_DIRECTORY_MAX);
    }
}

void exe_directory_init() {
    char path[EXE_DIRECTORY_MAX + 1];
    if (platform_exe_path(path, sizeof path) == 0)
        path[0] = '\0';
    exe_directory_from_path(exe_directory, path);
}

void log_start() {
    log_end();
    for (int copy = 1; copy <= LOG_COPIES_MAX; ++copy) {
        log_path(log_file, copy);
        log_claim = platform_file_claim(log_file);
        // Claimed, or it cannot be opened (no log is no reason to stop): this is the log.
        if (log_claim != PLATFORM_FILE_TAKEN)
            return;
    }
    log_claim   = -1;
    log_file[0] = '\0';
}

void log_end() {
    if (log_claim >= 0)
        platform_close(log_claim);
    log_claim   = -1;
    log_file[0] = '\0';
}

void log_write_line(const char* text) {
    if (log_file[0] != '\0')
        (void)platform_file_append_line(log_file, text);
}

void gui_send_line(const char* text) {
    std::puts(text);
    std::fflush(stdout);
    char entry[LOG_ENTRY_MAX + 1];
    std::snprintf(entry, sizeof entry, "stdout: %s", text);
    log_write_line(entry);
}

void log_write_formatted(const char* format, const char* text) {
    char entry[FORMATTED_LINE_MAX + 1];
    std::snprintf(entry, sizeof entry, format, text);
    log_write_line(entry);
}

void gui_send_formatted(const char* format, const char* text) {
    char line[FORMATTED_LINE_MAX + 1];
    std::snprintf(line, sizeof line, format, text);
    gui_send_line(line);
}
