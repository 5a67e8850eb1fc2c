// frontend/output.h - protocol lines to the front end and the log file beside the executable.
#pragma once

inline constexpr int EXE_DIRECTORY_MAX  = 199;
inline constexpr int FORMATTED_LINE_MAX = 398;  // longest text the formatted forms write

extern char       exe_directory[EXE_DIRECTORY_MAX + 1];  // ends in a path separator
extern const char engine_version[];                      // "0.9f"
extern const int  engine_build;                          // 30

// Chooses and empties this run's log in exe_directory: chesslog.txt, or, while other running
// copies of the engine hold it, the first free of chesslog-2.txt ... chesslog-9.txt (when all
// are held, this run keeps no log). Nothing happens when the file cannot be opened; the
// entries are still tried. A log claimed by an earlier call is given up first.
void log_start();
// Gives up this run's claim on its log; later entries are dropped until the next log_start.
void log_end();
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
