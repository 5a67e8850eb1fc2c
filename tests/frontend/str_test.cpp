// Text utilities: the edge cases the dispatcher, the input channel and the log rely on.
#include "frontend/str.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// One in-place operation applied to a text, with the text expected afterwards.
struct InPlaceCase {
    const char* name;
    // Takes the text alone, so one table can hold every operation; str_drop_prefix, which also
    // needs a count, goes in through the small wrappers below.
    void (*apply)(char*);
    const char* before;
    const char* after;
};

void drop_0(char* s) {
    str_drop_prefix(s, 0);
}
// A negative count must leave the text as it is, not move the start to before the buffer.
void drop_minus_1(char* s) {
    str_drop_prefix(s, -1);
}
void drop_2(char* s) {
    str_drop_prefix(s, 2);
}
void drop_3(char* s) {
    str_drop_prefix(s, 3);
}
// Nine is past the end of "abc" and its terminator, so the count has to be limited to the length
// before anything is moved.
void drop_9(char* s) {
    str_drop_prefix(s, 9);
}

// The blanks differ by function: a carriage return is trimmed on the right, but neither trimmed on
// the left nor taken as a place to cut. Dropping 2 from "level" moves "vel" and its terminator,
// bytes 2 to 5, onto bytes 0 to 3; the ranges overlap, so the move must allow for that.
TEST(TextUtilities, InPlaceEditsGiveTheDocumentedTexts) {
    // clang-format off
    const InPlaceCase cases[] = {
        {"drop all of a text",            drop_3,           "abc",                 ""},
        {"drop more than the text",       drop_9,           "abc",                 ""},
        {"drop nothing",                  drop_0,           "abc",                 "abc"},
        {"drop a negative count",         drop_minus_1,     "abc",                 "abc"},
        {"drop from the middle",          drop_2,           "level",               "vel"},
        {"trim right line end",           str_trim_right,   "quit \r\n",           "quit"},
        {"trim right all blanks",         str_trim_right,   " \t",                 ""},
        {"trim right keeps inner blanks", str_trim_right,   "a b\t",               "a b"},
        {"trim right empty",              str_trim_right,   "",                    ""},
        {"trim left stops at CR",         str_trim_left,    "\r\ngo",              "\r\ngo"},
        {"trim left blanks",              str_trim_left,    " \t\ngo",             "go"},
        {"trim left only blanks",         str_trim_left,    " \t\n",               ""},
        {"trim left keeps trailing",      str_trim_left,    "go ",                 "go "},
        {"cut at space",                  str_cut_at_space, "name Opponent Two",   "name"},
        {"cut at tab",                    str_cut_at_space, "time\t100",           "time"},
        {"cut at line feed",              str_cut_at_space, "go\nx",               "go"},
        {"cut ignores CR",                str_cut_at_space, "go\r",                "go\r"},
        {"cut leading blank",             str_cut_at_space, " go",                 ""},
    };
    // clang-format on
    for (const InPlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The edits write into the text and a string literal must not be changed, so each case
        // works on a copy. A new row's text must fit in 64 bytes with its terminator, as strcpy
        // does not check.
        char buf[64];
        std::strcpy(buf, c.before);
        c.apply(buf);
        EXPECT_STREQ(buf, c.after);
    }
}

// Searches return an index or -1, and the comparisons return 0 for a match and -1 otherwise, so a
// bare result used as a condition reads the wrong way round.
TEST(TextUtilities, SearchesAndTests) {
    EXPECT_EQ(str_find_char("go", ' '), -1);
    EXPECT_EQ(str_find_char("usermove e2e4", ' '), 8);
    EXPECT_EQ(str_find_char("a b c", ' '), 1);
    EXPECT_EQ(str_find_char("", ' '), -1);
    // The terminator does not count as part of the text, whereas strchr would find it.
    EXPECT_EQ(str_find_char("abc", '\0'), -1);
    EXPECT_EQ(str_find_last_char("D:\\dir\\prog.exe", '\\'), 6);
    EXPECT_EQ(str_find_last_char("a b c", ' '), 3);
    EXPECT_EQ(str_find_last_char("", '\\'), -1);
    EXPECT_EQ(str_find_last_char("abc", '/'), -1);
    EXPECT_EQ(str_find_last_char("abc", '\0'), -1);
    EXPECT_EQ(str_ends_with_nocase("PROG.EXE", ".exe"), 0);
    EXPECT_EQ(str_ends_with_nocase("prog.exe", ".EXE"), 0);
    // The text is shorter than the ending, so the lengths must be compared before stepping back
    // from the end.
    EXPECT_EQ(str_ends_with_nocase("exe", ".exe"), -1);
    EXPECT_EQ(str_ends_with_nocase("prog.exf", ".exe"), -1);
    EXPECT_EQ(str_ends_with_nocase("prog", ""), 0);
    // '[' and '{' differ by the same bit as a capital and its small letter, so folding by that bit
    // without a letter test would call them equal.
    EXPECT_EQ(str_ends_with_nocase("a[", "A{"), -1);  // only letters fold
    EXPECT_EQ(str_equals_nocase("KnightMate", "knightmate"), 0);
    EXPECT_EQ(str_equals_nocase("xknightmate", "knightmate"), -1);  // not just the ending
    EXPECT_EQ(str_equals_nocase("knight", "knightmate"), -1);
    char word[] = "UserMove[E2E4]";
    str_to_lower(word);
    EXPECT_STREQ(word, "usermove[e2e4]");
}

// The limit is the length of the whole result, not the number of characters added as in strncat:
// "abc" with limit 5 takes only "de".
TEST(TextUtilities, BoundedAppendNeverPassesTheLimit) {
    char buf[16] = "abc";
    str_append_bounded(buf, "defg", 5);
    EXPECT_STREQ(buf, "abcde");
    // A limit at or below the present length adds nothing and does not shorten the text either.
    for (const int limit : {3, 2, 0}) {
        SCOPED_TRACE(limit);
        char same[16] = "abc";
        EXPECT_EQ(str_append_bounded(same, "defg", limit), same);
        EXPECT_STREQ(same, "abc");
    }
    char whole[16] = "ab";
    str_append_bounded(whole, "cd", 10);
    EXPECT_STREQ(whole, "abcd");
}

// Up to n characters are copied and the rest is zeroed through dst[n], so the buffer needs n + 1
// bytes. With n = 3, "hello" becomes "hel" with its terminator at index 3, where strncpy would
// leave none.
TEST(TextUtilities, BoundedCopyCutsAndZeroFills) {
    char buf[8];
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(str_copy_bounded(buf, "hello", 3), buf);
    EXPECT_STREQ(buf, "hel");
    EXPECT_EQ(buf[4], 'x');  // nothing written past dst[n]

    // Filled again so that the zeros checked at 2 and 3 must come from this call.
    std::memset(buf, 'x', sizeof buf);
    str_copy_bounded(buf, "hi", 3);
    EXPECT_STREQ(buf, "hi");
    EXPECT_EQ(buf[2], '\0');
    EXPECT_EQ(buf[3], '\0');
    EXPECT_EQ(buf[4], 'x');
}

// The size is that of the buffer, terminator included: 4 bytes hold three characters, so 'c' fits
// and 'd' does not.
TEST(TextUtilities, AppendCharOnlyWhenItFits) {
    char buf[4] = "ab";
    str_append_char(buf, 'c', 4);
    EXPECT_STREQ(buf, "abc");
    str_append_char(buf, 'd', 4);  // size - 1 characters already: unchanged
    EXPECT_STREQ(buf, "abc");
    // A one-byte buffer has room for the terminator alone, so even the first character is dropped.
    char one[1] = "";
    str_append_char(one, 'a', 1);
    EXPECT_STREQ(one, "");
}

}  // namespace
