// search/thinking.cpp - the thinking line and the move pool diagnostic line.
#include "search/thinking.h"

#include <cstdio>

#include "protocol/uci.h"

int thinking_centipawns(float score) {
    const float hundredths = score * 100.0f;  // single precision: 0.45 gives 45
    return static_cast<int>(hundredths);
}

void thinking_send_line(int depth, float score, int centiseconds, int nodes, const char* line) {
    if (uci_active == 1) {
        uci_send_info(depth, score, line);  // UCI's own form
        return;
    }
    char text[THINKING_LINE_SIZE];
    std::snprintf(text, sizeof text, "%d %d %d %d %s", depth, thinking_centipawns(score),
                  centiseconds, nodes, line);
    std::printf("%s\n", text);
    std::fflush(stdout);
}

void thinking_send_pool_peak(int peak) {
    if (uci_active == 1)
        return;  // UCI has no comment lines
    std::printf("# Move pool peak: %d\n", peak);
}
