// search/thinking.h - the thinking line after each iteration and the move pool diagnostic line,
// both straight to standard output (never to the log).
#pragma once

inline constexpr int THINKING_LINE_SIZE = 99;  // the formatted line is cut at 98 characters

// A score in hundredths of a pawn: score times 100 in single precision, truncated toward zero.
[[nodiscard]] int thinking_centipawns(float score);
// Sends "depth score time nodes line" and flushes standard output at once.
void thinking_send_line(int depth, float score, int centiseconds, int nodes, const char* line);
// Sends "# Move pool peak: %d" without a flush of its own.
void thinking_send_pool_peak(int peak);
