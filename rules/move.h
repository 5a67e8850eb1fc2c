// rules/move.h - move texts and the check of moves received from the front end.
#pragma once

struct Board;
struct Move;

// Results of the move check.
inline constexpr int MOVE_LEGAL             = 0;
inline constexpr int MOVE_LEGAL_DOUBLE_STEP = 6;  // make it with double_step 1
inline constexpr int MOVE_NOT_LEGAL         = 3;
inline constexpr int MOVE_LEAVES_CHECK      = 4;

// The kind a lower-case piece letter stands for in variant as a position's diagram writes it
// (k q r b p; n in normal chess, m for Knightmate's king-stepping piece, kind 7); -1 for any
// other character.
[[nodiscard]] int move_diagram_letter_kind(char letter, int variant);
// The kind a lower-case piece letter stands for as front ends write it in the game's variant:
// as in a diagram, and "n" for kind 7 in Knightmate too; -1 for any other character.
[[nodiscard]] int move_letter_kind(char letter);
// Reads a coordinate move ("e2e4", "e7e8q") or "O-O"/"O-O-O": 0 when read, -1 if not.
[[nodiscard]] int move_parse(const char* text, int side, int* fx, int* fy, int* tx, int* ty,
                             int* promotion);
// Looks the move up among the legal moves of the piece: 0, 6 or 3.
[[nodiscard]] int move_find(const Board* board, int side, int fx, int fy, int tx, int ty,
                            int promotion);
// Checks a received move: 0, 6, 3 or 4.
[[nodiscard]] int move_check_user(const Board* board, int side, int fx, int fy, int tx, int ty,
                                  int promotion);
// Text of a move ("e2e4", "e7e8q", "O-O"); returns the static buffer the next call overwrites.
const char* move_text(int kind, int fx, int fy, int tx, int ty, int promotion);
// Text of a listed move, the moving kind read from board (the position before the move).
const char* move_text_listed(const Board* board, const Move& move);
