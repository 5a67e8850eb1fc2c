// Text utilities on zero-terminated byte strings. Each routine has its own set of blanks;
// those sets are part of the contracts the dispatcher and the input channel rely on.
#include "frontend/str.h"

#include <cstring>

namespace {

int length_of(const char* s) {
    return static_cast<int>(std::strlen(s));
}

char ascii_lower(char ch) {
    return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
}

// The blanks that separate words: tab, space, line feed (a carriage return is not one).
bool is_word_blank(char ch) {
    return ch == '\t' || ch == ' ' || ch == '\n';
}

// The blanks removed at the end of a line: also the carriage return.
bool is_trailing_blank(char ch) {
    return is_word_blank(ch) || ch == '\r';
}

}  // namespace

char* str_append_bounded(char* dst, const char* src, int limit) {
    const int used = length_of(dst);
    if (used >= limit)
        return dst;
    int   room = limit - used;
    char* end  = dst + used;
    while (room > 0 && *src != '\0') {
        *end++ = *src++;
        --room;
    }
    *end = '\0';
    return dst;
}

char* str_copy_bounded(char* dst, const char* src, int n) {
    if (n < 0)
        n = 0;
    std::strncpy(dst, src, static_cast<std::size_t>(n));
    dst[n] = '\0';
    return dst;
}

int str_find_char(const char* s, char ch) {
    if (ch == '\0')
        return -1;
    const char* hit = std::strchr(s, ch);
    return hit == nullptr ? -1 : static_cast<int>(hit - s);
}

int str_find_last_char(const char* s, char ch) {
    if (ch == '\0')
        return -1;
    const char* hit = std::strrchr(s, ch);
    return hit == nullptr ? -1 : static_cast<int>(hit - s);
}

void str_drop_prefix(char* s, int n) {
    if (n <= 0)
        return;
    const int len = length_of(s);
    if (n >= len) {
        s[0] = '\0';
        return;
    }
    std::memmove(s, s + n, static_cast<std::size_t>(len - n + 1));
}

int str_ends_with_nocase(const char* s, const char* suffix) {
    const int len  = length_of(s);
    const int tail = length_of(suffix);
    if (len < tail)
        return -1;
    const char* start = s + (len - tail);
    for (int i = 0; i < tail; ++i) {
        if (ascii_lower(start[i]) != ascii_lower(suffix[i]))
            return -1;
    }
    return 0;
}

int str_equals_nocase(const char* a, const char* b) {
    if (length_of(a) != length_of(b))
        return -1;
    return str_ends_with_nocase(a, b);
}

void str_to_lower(char* s) {
    for (; *s != '\0'; ++s)
        *s = ascii_lower(*s);
}

void str_trim_right(char* s) {
    if (s == nullptr)
        return;
    int len = length_of(s);
    while (len > 0 && is_trailing_blank(s[len - 1]))
        s[--len] = '\0';
}

void str_trim_left(char* s) {
    if (s == nullptr)
        return;
    int lead = 0;
    while (s[lead] != '\0' && is_word_blank(s[lead]))
        ++lead;
    str_drop_prefix(s, lead);
}

void str_cut_at_space(char* s) {
    if (s == nullptr)
        return;
    for (char* p = s; *p != '\0'; ++p) {
        if (is_word_blank(*p)) {
            *p = '\0';
            return;
        }
    }
}

void str_append_char(char* s, char ch, int size) {
    const int len = length_of(s);
    if (len >= size - 1)
        return;
    s[len]     = ch;
    s[len + 1] = '\0';
}
