// protocol/dispatch.h - the command dispatcher and the engine's modes.
#pragma once

#include "rules/board.h"

// Result codes of dispatch_command.
inline constexpr int DISPATCH_GO_ON    = 0;
inline constexpr int DISPATCH_END      = -1;  // end the engine
inline constexpr int DISPATCH_MOVE_NOW = -2;  // searching only: stop and play the best move
// Searching only: "new" arrived (in the mode for any front end, any command that changes the
// game): the search ends without a move, and the command acts once it has.
inline constexpr int DISPATCH_NEW_GAME = -3;
// Analysing only: the analysed position changed (the analysis starts again on the new one) or
// "exit" came (the analysis ends): the analysis' search stops, and plays nothing.
inline constexpr int DISPATCH_ANALYSIS_STOP = -4;
inline constexpr int DISPATCH_WORD_MAX      = 49;  // characters of a command word

extern int  protocol_state;       // 0 no "xboard" yet; 1 "xboard"; 2 "protover" and features sent
extern int  colors_accepted;      // 1 after "accepted colors"
extern int  usermove_accepted;    // 1 after "accepted usermove"
extern int  negotiation_closed;   // 1 once game traffic began: "accepted"/"rejected" refused
extern int  post_thinking;        // 1 after "post": thinking lines are sent
extern int  edit_mode;            // 1 between "edit" and "."
extern Side edit_side;            // side of pieces placed in edit mode; toggled by "c"
extern int  greeting_sent;        // 1 once the opponent has been greeted in this game
extern int  game_change_pending;  // 1 while a search ends because "new" (or a change) arrived
extern int  any_front_end;        // 1: the mode for any front end (option -a), which refuses none

// The feature list announced after "feature " and printed by -v; and the one of the mode for
// any front end.
extern const char feature_list[];
extern const char feature_list_any_front_end[];
// The feature list of the engine's mode.
[[nodiscard]] const char* dispatch_feature_list();

// Handles one input line. 0 go on; -1 end the engine; inside a search (searching 1) also
// -2 stop and play the best move found, -3 "new" (or a change) arrived, -4 stop the analysis.
int dispatch_command(char* line, int searching);
// The lower-cased command word that dispatch_command reads from line (into word, which holds
// DISPATCH_WORD_MAX + 1 characters); line is left as it is.
void dispatch_command_word(const char* line, char* word);
// Lower-cases word in place and sends "Error (command not legal now): %s" with it.
void report_not_legal_now(char* word);
// Places a piece on game_board; placements off the board are ignored.
void edit_put_piece(int x, int y, PieceKind kind, Side side);
// Empties the position part of game_board: no pieces, castling bytes 0, no en-passant marker.
void edit_clear_board();
