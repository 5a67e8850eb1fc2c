// protocol/dispatch_rows.h - what the rows of the modes beyond the command table (the mode for
// any front end, analysis) share with the table: the result that passes a word on, and the
// table's own steps they reuse.
#pragma once

// A row's result: the word is no row of this one; the next rows decide.
inline constexpr int DISPATCH_ROW_NONE = 1;

[[nodiscard]] bool dispatch_is_word(const char* word, const char* command);
// The not-legal line for word; result 0.
int dispatch_not_legal(char* word);
// "new": a normal game, edit mode ended, the greeting due again.
void dispatch_start_new_game();
// 0 while a game runs (the engine plays, or force mode), -1 when none does.
[[nodiscard]] int dispatch_game_runs();
// A command that changes the game arrived while the engine thinks: the search ends without a
// move and line acts once it has, the lines read after it in their turn. DISPATCH_NEW_GAME.
int dispatch_defer_game_change(const char* line);
// The "usermove" row: the move, refused while thinking, in edit mode or without a game.
int dispatch_usermove_row(char* word, const char* argument, int searching);
// The log entry and the error line for a move that game_apply_user_move refused with result.
void dispatch_report_refused_move(int result, const char* text);
// The log entry and the result line (USER_MOVE_MATES or USER_MOVE_STALEMATES) of a game whose
// side to move has no legal move: the other side mates it, or it is stalemate.
void dispatch_report_game_end(int result);
// The line for a variant the engine does not play, straight to standard output (not logged).
void dispatch_report_unknown_variant(const char* argument);
// Edit mode's "c", "#" and ".".
void dispatch_edit_step(const char* word);
// A three-character placement word ("Ke1") while in edit mode: 0 placed, -1 not one.
int dispatch_piece_placement(const char* word);
