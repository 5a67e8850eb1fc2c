// protocol/negotiation.cpp - the CECP v2 handshake, the features and the refusal of front ends.
#include "protocol/negotiation.h"

#include "frontend/output.h"
#include "frontend/str.h"
#include "protocol/dispatch.h"

namespace {

// The features the engine cannot do without, as announced, by the name a reply gives.
struct VitalFeature {
    const char* name;
    const char* announced;
};
// Rejecting one of these makes negotiation_reply return -1; a rejected feature outside the table
// is tolerated.
constexpr VitalFeature vital_features[] = {
    {"usermove", "usermove=1"},
    {"analyze", "analyze=0"},
    {"time", "time=1"},
    {"colors", "colors=0"},
};

}  // namespace

// The Error line is the protocol's reply, while tellusererror asks the front end to show its text
// to the user. Nothing ends here and no state changes.
void report_protocol_v1() {
    gui_send_line("Error (incompatible): You seem to be using CECPv1. Quorvanel Chess Machine "
                  "requires CECPv2");
    gui_send_line("tellusererror Quorvanel Chess Machine is incompatible with your GUI frontend. "
                  "The frontend is only offering CECP in version 1, whereas the engine requires "
                  "CECP version 2.");
}

void report_features_unconfirmed() {
    gui_send_line("Error (incompatible): GUI doesn't confirm the availability of vital protocol "
                  "features.");
    gui_send_line("tellusererror Quorvanel is incompatible with your GUI frontend. Your GUI "
                  "doesn't confirm the availability of vital protocol features the Quorvanel "
                  "Chess Machine relies on.");
}

// feature is the announced text, so the message quotes "usermove=1" rather than the bare name.
void report_feature_missing(const char* feature) {
    gui_send_formatted("Error (incompatible): Your CECPv2 implementation seems to be an "
                       "incompatible subset. It misses feature \"%s\" which Quorvanel needs.",
                       feature);
    gui_send_formatted("tellusererror Quorvanel is incompatible with your GUI frontend. Your GUI "
                       "misses feature \"%s\" which Quorvanel relies on.",
                       feature);
}

int negotiation_xboard(char* word) {
    // Only state 0 lets the handshake start; a second "xboard" is reported and leaves the state as
    // it was.
    if (protocol_state != 0) {
        report_not_legal_now(word);
        return 0;
    }
    protocol_state = 1;
    return 0;
}

int negotiation_protover(char* word) {
    // The version number is not examined: "xboard" followed by "protover" is enough.
    if (protocol_state != 1) {
        report_not_legal_now(word);
        return 0;
    }
    // Moving on to 2 makes a repeated "protover" fail the check above, so the features are not
    // announced again.
    protocol_state = 2;
    negotiation_send_features();
    return 0;
}

void negotiation_send_features() {
    gui_send_formatted("feature %s", dispatch_feature_list());
    gui_send_formatted("feature myname=\"Quorvanel %s\"", engine_version);
    gui_send_line("feature option=\"Author -string Ostrevane\"");
    gui_send_line("feature option=\"About -string Quorvanel plays normal chess and Knightmate "
                  "with an iteratively deepened minimax search\"");
    // Must stay last: it tells the front end that the feature list is complete.
    gui_send_line("feature done=1");
}

// Records or judges one reply. The result is a dispatcher code: 0 goes on, -1 ends the session.
int negotiation_reply(char* word, const char* feature, int accepted, int searching) {
    // Replies are refused while "protover" is still due, during a search, and once
    // negotiation_closed is 1.
    if (protocol_state == 1 || searching == 1 || negotiation_closed == 1) {
        report_not_legal_now(word);
        return 0;
    }
    // str_equals_nocase gives 0 for a match. Only usermove and colors leave a flag behind;
    // accepting any other feature changes nothing.
    if (accepted == 1) {
        if (str_equals_nocase(feature, "usermove") == 0) {
            usermove_accepted = 1;
        } else if (str_equals_nocase(feature, "colors") == 0) {
            colors_accepted = 1;
        }
        return 0;
    }
    // "rejected colors" matches the name "colors", reports "colors=0" and returns -1; a name that
    // matches no entry falls through to 0.
    for (const VitalFeature& vital : vital_features) {
        if (str_equals_nocase(feature, vital.name) == 0) {
            report_feature_missing(vital.announced);
            return -1;
        }
    }
    return 0;
}
