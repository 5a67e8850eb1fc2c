// tools/bench_args.h - reading the numbers of the bench commands' arguments.
#pragma once

// Reads text as a whole decimal number within [low, high]: true and *value, or false when
// the text is empty, holds anything else, or lies outside the range.
[[nodiscard]] bool bench_parse_number(const char* text, long long low, long long high,
                                      long long* value);
