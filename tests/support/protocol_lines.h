// tests/support/protocol_lines.h - the engine's reply lines that several tests expect.
#pragma once

#include <string>
#include <vector>

inline std::string not_legal(const std::string& word) {
    return "Error (command not legal now): " + word;
}

inline std::string unknown(const std::string& word) {
    return "Error (unknown command): " + word;
}

// The refusal of a front end that did not accept both vital features.
inline const std::vector<std::string> UNCONFIRMED_LINES = {
    "Error (incompatible): GUI doesn't confirm the availability of vital protocol features.",
    "tellusererror Quorvanel is incompatible with your GUI frontend. Your GUI doesn't confirm the "
    "availability of vital protocol features the Quorvanel Chess Machine relies on.",
};

// The refusal of a front end that rejected a vital feature.
inline std::vector<std::string> missing_feature_lines(const std::string& feature) {
    return {"Error (incompatible): Your CECPv2 implementation seems to be an incompatible subset. "
            "It misses feature \"" +
                feature + "\" which Quorvanel needs.",
            "tellusererror Quorvanel is incompatible with your GUI frontend. Your GUI misses "
            "feature \"" +
                feature + "\" which Quorvanel relies on."};
}
