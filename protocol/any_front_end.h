// protocol/any_front_end.h - the mode for any front end (option -a): its rows, tried before the
// command table, and the first line of a front end that does not say "xboard".
#pragma once

// One of the mode's rows for the split command; DISPATCH_ROW_NONE when the table decides.
int any_front_end_row(char* word, char* argument, int searching);
// A first line other than "xboard": the engine goes on as if "xboard" had come first.
void any_front_end_first_line();
// Whether text reads as a move (coordinate form, "O-O", "O-O-O") for the side to move.
[[nodiscard]] bool any_front_end_reads_as_move(const char* text);
// "variant normal" or "variant knightmate" starts a new game of it, in any game mode.
int any_front_end_variant(char* word, const char* argument, int searching);
// "setboard FEN" in the game's variant; a game that had ended goes on in force mode.
int any_front_end_setboard(const char* argument);
