// tools/game_mirror.h - a front end's own copy of a game, kept with the rules library: every
// move the engine sends is checked against it, and it says when the game is over. Shared by
// the soak bench and the end-to-end tests. The move pool must have been created.
#pragma once

#include <string>
#include <vector>

#include "rules/board.h"

struct GameMirror {
    Board board{};
    int   side    = SIDE_WHITE;
    int   variant = VARIANT_NORMAL;
};

// The start position of the variant (1 normal chess, 2 Knightmate), White to move.
GameMirror mirror_start(int variant);
// Plays a move text of the side to move ("e2e4", "e7e8q", "O-O"): 0 when it was legal and is
// made, -1 when it is not legal (the position is unchanged).
[[nodiscard]] int mirror_play(GameMirror* mirror, const std::string& text);
// The legal moves of the side to move, in generation order, each in coordinate form.
std::vector<std::string> mirror_moves(const GameMirror& mirror);
// 0 when the side to move is in check, -1 when not.
[[nodiscard]] int mirror_in_check(const GameMirror& mirror);
// The result line the engine must send when the side to move has no legal move after the
// engine's own move: "1-0 {White mates}", "0-1 {Black mates}" or "1/2-1/2 {Stalemate}".
std::string mirror_result_after_engine_move(const GameMirror& mirror);
