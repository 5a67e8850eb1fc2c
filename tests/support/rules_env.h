// tests/support/rules_env.h - positions for rules tests, and the move pool they need.
#pragma once

#include <string>
#include <vector>

#include "rules/board.h"

// Reads a FEN (normal chess letters, or Knightmate's M with variant 2) and sets game_variant.
// A malformed FEN fails the running test.
Board test_board(const char* fen, int variant = VARIANT_NORMAL);
// The FEN piece placement of a board (rank 8 first, Knightmate's kind 7 written N).
std::string test_placement(const Board& board);
struct MoveSlot;
// The coordinate text of one move, "e2e4" / "e7e8q" ("e7e8m" in Knightmate).
std::string test_move_text(const Move& move);
// The texts of a move list, front first, each "e2e4" / "e7e8q" in coordinate form.
std::vector<std::string> test_move_texts(const Board& work);
