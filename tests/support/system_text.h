// tests/support/system_text.h - how the system the tests run on ends the lines of text files,
// separates folders and names programs.
#pragma once

#ifdef _WIN32
inline constexpr const char* TEXT_LINE_END  = "\r\n";
inline constexpr char        PATH_SEPARATOR = '\\';
inline constexpr const char* PROGRAM_SUFFIX = ".exe";
#elif defined(__EMSCRIPTEN__)
// A WebAssembly program is the JavaScript file that node runs.
inline constexpr const char* TEXT_LINE_END  = "\n";
inline constexpr char        PATH_SEPARATOR = '/';
inline constexpr const char* PROGRAM_SUFFIX = ".js";
#else
inline constexpr const char* TEXT_LINE_END  = "\n";
inline constexpr char        PATH_SEPARATOR = '/';
inline constexpr const char* PROGRAM_SUFFIX = "";
#endif
