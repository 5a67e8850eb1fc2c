// protocol/negotiation.h - the CECP v2 handshake, the features and the refusal of front ends.
#pragma once

// Sends the two lines that refuse a front end speaking version 1 of the protocol.
void report_protocol_v1();
// Sends the two lines that refuse a front end that did not confirm usermove and colors.
void report_features_unconfirmed();
// Sends the two lines that refuse a front end that rejected feature ("usermove=1", ...).
void report_feature_missing(const char* feature);
// "xboard": the first line of the handshake; not legal later. Result 0.
int negotiation_xboard(char* word);
// "protover": announces the features once, after "xboard". Result 0.
int negotiation_protover(char* word);
// The five feature lines that answer "protover".
void negotiation_send_features();
// "accepted"/"rejected" (accepted 1 or 0) with the feature name: 0, or -1 for a vital
// feature rejected.
int negotiation_reply(char* word, const char* feature, int accepted, int searching);
