// search/shortcuts.h - how often the node search's shortcuts answered, counted since start-up: the
// tests pin them, for a shortcut lost changes no score, only the time taken.
#pragma once

#include <cstdint>

struct SearchShortcuts {
    // Leaves given a float score by resuming their grandparent's pass, and afresh.
    std::int64_t leaves_resumed;
    std::int64_t leaves_afresh;
    // Nodes whose own move's legality the safety handed down answered, and those tested
    // afresh (root moves).
    std::int64_t carried_safety_answers;
    std::int64_t fresh_legality_tests;
    // Depth-2 nodes cut off whose held ties were compared, for a line their parent keeps.
    std::int64_t cut_lines_settled;
};

extern SearchShortcuts search_shortcuts;
