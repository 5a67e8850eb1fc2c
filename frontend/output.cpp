// Protocol lines to the front end and the log file "chesslog.txt" beside the executable.
// The log is opened and closed for every entry, so nothing is lost when the engine dies.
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

void log_path(char* path) {
    std::snprintf(path, LOG_ENTRY_MAX + 1, "%schesslog.txt", exe_directory);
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
    char path[LOG_ENTRY_MAX + 1];
    log_path(path);
    (void)platform_file_empty(path);  // no log is no reason to stop
}

void log_write_line(const char* text) {
    char path[LOG_ENTRY_MAX + 1];
    log_path(path);
    (void)platform_file_append_line(path, text);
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
