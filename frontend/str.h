// frontend/str.h - text utilities on zero-terminated byte strings in caller-owned buffers.
// Tests answer 0 for yes and -1 for no; searches give an index or -1.
#pragma once

// Appends src so that dst holds at most limit characters (dst holds limit + 1 bytes).
char* str_append_bounded(char* dst, const char* src, int limit);
// Copies at most n characters, zero-fills the rest of the first n bytes, sets dst[n] = 0.
char* str_copy_bounded(char* dst, const char* src, int n);
// Index of the first ch in s; -1 when absent, when s is empty or when ch is 0.
[[nodiscard]] int str_find_char(const char* s, char ch);
// Index of the last ch in s; -1 when absent or s is empty.
[[nodiscard]] int str_find_last_char(const char* s, char ch);
// Removes the first n characters in place.
void str_drop_prefix(char* s, int n);
// 0 when s ends in suffix, ASCII letters compared without case; -1 otherwise.
[[nodiscard]] int str_ends_with_nocase(const char* s, const char* suffix);
// 0 when a and b are equal, ASCII letters compared without case; -1 otherwise.
[[nodiscard]] int str_equals_nocase(const char* a, const char* b);
// Lower-cases the ASCII letters of s in place.
void str_to_lower(char* s);
// Removes trailing spaces, tabs, line feeds and carriage returns.
void str_trim_right(char* s);
// Removes leading tabs, spaces and line feeds (not carriage returns).
void str_trim_left(char* s);
// Ends s at its first tab, space or line feed.
void str_cut_at_space(char* s);
// Appends ch when the result fits a buffer of size bytes.
void str_append_char(char* s, char ch, int size);
