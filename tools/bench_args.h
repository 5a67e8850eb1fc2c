// tools/bench_args.h - reading the bench commands' arguments, and their defaults.
#pragma once

#include <string>

// Reads text as a whole decimal number within [low, high]: true and *value, or false when
// the text is empty, holds anything else, or lies outside the range.
[[nodiscard]] bool bench_parse_number(const char* text, long long low, long long high,
                                      long long* value);

// The engine program in the folder of the running bench ("quorvanel" when that is unknown):
// the default of the commands that start the engine.
std::string bench_engine_beside();
