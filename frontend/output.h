// frontend/output.h - protocol lines to the front end and the log file beside the executable.
#pragma once

inline constexpr int EXE_DIRECTORY_MAX  = 199;
inline constexpr int FORMATTED_LINE_MAX = 398;  // longest text the formatted forms write

extern char       exe_directory[EXE_DIRECTORY_MAX + 1];  // ends in a path separator
extern const char engine_version[];                      // "0.9f"
extern const int  engine_build;                          // 30

// Empties the log file; nothing happens when it cannot be opened.
void log_start();
// Appends text and a line end to the log; silently dropped when the log cannot be opened.
void log_write_line(const char* text);
// Writes text and a line end to standard output, flushes, and logs "stdout: %s".
void gui_send_line(const char* text);
// format with its one "%s" filled by text, cut to FORMATTED_LINE_MAX characters, as
// log_write_line and gui_send_line write it.
void log_write_formatted(const char* format, const char* text);
void gui_send_formatted(const char* format, const char* text);

// Fills exe_directory from the running executable's path (a lone "\\" when it is unknown).
void exe_directory_init();
// The directory of path, ending in a separator, into dir (EXE_DIRECTORY_MAX + 1 bytes);
// an empty path (unknown) gives "\\".
void exe_directory_from_path(char* dir, const char* path);
