// protocol/uci.h - the Universal Chess Interface. In the mode for any front end a first line
// "uci" turns the whole session to it: the handshake with its one option (UCI_Variant, chess
// or knightmate), positions with moves, "go" with a clock, a depth, a time, nodes or no end,
// "stop", "isready" also while thinking, and one "info" line per iteration. Lines that cannot
// be read get an "info string" and change nothing.
#pragma once

#include <string>
#include <vector>

extern int uci_active;   // 1 once the session speaks UCI
extern int uci_variant;  // the variant UCI_Variant chose: 1 normal chess, 2 Knightmate

// Whether the line goes to UCI: once the session speaks it, or when the line is the session's
// first in the mode for any front end and its word is "uci" (which turns the session to UCI).
// "xboard" outside a search turns a UCI session back to CECP, whose first line it then is.
[[nodiscard]] bool uci_claims_line(const char* line);
// Handles one line of a UCI session, searching 1 while the engine thinks: the dispatcher's
// result codes (0 go on, -1 end, -2 stop and play).
int uci_dispatch(const char* line, int searching);

// The blank-separated words of text.
[[nodiscard]] std::vector<std::string> uci_words(const char* text);
// Sends "info string " and the text.
void uci_send_string(const std::string& text);

// "position startpos|fen FEN [moves ...]" on the game; a position that does not continue the
// last one starts a new game.
void uci_position_command(const std::vector<std::string>& words);
// The next position starts a new game whatever it holds ("ucinewgame", a variant chosen).
void uci_position_forget();

// The thinking line of an iteration as UCI has it ("info depth ... pv ..."), the score from the
// side to move; pv is the search's line for the game's position.
void uci_send_info(int depth, float score, const char* pv);
// The first move of the last line sent, in UCI's form; empty before the first.
[[nodiscard]] const std::string& uci_last_best_move();
// Forgets the last line (a new search).
void uci_info_clear();
