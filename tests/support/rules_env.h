// tests/support/rules_env.h - positions for rules tests, and the move pool they need.
#pragma once

#include <string>
#include <vector>

#include "rules/board.h"
#include "rules/movepool.h"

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

// A tree of positions for the rules tests: its root and the side to move there.
struct TestTree {
    int         variant;
    const char* fen;
    int         side;
};

using TestGenerator = void (*)(Board* work, const Board* board, int side);

// The sum of count_node(node, side, node's list) over every node of the tree of depth plies
// from board, side to move, each node's moves listed by generate.
template <typename CountNode>
int test_tree_sum(const Board* board, int side, int depth, TestGenerator generate,
                  const CountNode& count_node) {
    Board work{};
    generate(&work, board, side);
    int sum = count_node(board, side, work);
    if (depth > 0)
        for (const MoveSlot* m = work.link; m != nullptr; m = m->next) {
            Board child;
            board_copy_position(&child, board);
            board_make_slot_move(&child, m);
            sum += test_tree_sum(&child, board_other_side(static_cast<Side>(side)), depth - 1,
                                 generate, count_node);
        }
    movepool_free_list(&work);
    return sum;
}
