// Static evaluation: the documented scores, and bit-identical floats in the fixed order of additions.
#include "search/evaluate.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "rules/board.h"
#include "rules/fen.h"
#include "rules/movegen.h"
#include "rules/movepool.h"
#include "support/rules_env.h"

namespace {

// Reads a FEN into a zeroed board. The side to move is read but dropped, since callers choose the
// side to score themselves. A parse error fails the test through EXPECT, which lets the function
// still return a board; ASSERT cannot be used in a function that returns a value.
Board board_from_fen(const char* fen, int variant) {
    Board board{};
    int   side = 0;
    char  error[FEN_ERROR_MAX];
    EXPECT_EQ(fen_read(fen, variant, &board, &side, error), 0) << error;
    return board;
}

class Evaluation : public ::testing::Test {
  protected:
    // game_variant is a global that the evaluation reads, so a test that leaves it at Knightmate
    // would change the knight scores of later tests.
    void TearDown() override { game_variant = VARIANT_NORMAL; }
};

// One position with its expected score from each side's view. Both are listed because the pair
// bonuses count only for the side being scored, so the two scores need not be negatives of each
// other.
struct EvalCase {
    const char* name;
    const char* fen;
    int         variant;
    float       white;  // score for White
    float       black;  // score for Black
};

TEST_F(Evaluation, DocumentedScores) {
    // clang-format off
    const EvalCase cases[] = {
        {"start position: only the pair bonuses",
         "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", 1, 0.45f, 0.45f},
        {"e2e4 breaks the e-pawn's two side-by-side terms",
         "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b", 1, 0.25f, 0.65f},
        {"Nf3 develops a knight",
         "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b", 1, 0.7f, 0.2f},
        {"Knightmate: the kind-7 piece gets no development bonus",
         "rmbqkbmr/pppppppp/8/8/8/5M2/PPPPPPPP/RMBQKB1R b", 2, 0.45f, 0.45f},
        {"empty board", "8/8/8/8/8/8/8/8 w", 1, 0.0f, 0.0f},
        {"white king g1 sheltered, black king d8 central",
         "3k4/8/8/8/8/8/8/6K1 w", 1, 0.2f, -0.2f},
        {"white king on a2 is still on its home rows",
         "4k3/8/8/8/8/8/K7/8 w", 1, 0.2f, -0.2f},
        {"white king e3 out of its home rows",
         "4k3/8/8/8/8/4K3/8/8 w", 1, -0.3f, 0.3f},
        {"black king g8 sheltered",
         "6k1/8/8/8/8/8/8/4K3 w", 1, -0.2f, 0.2f},
        {"black king b7 still on its home rows",
         "8/1k6/8/8/8/8/8/4K3 w", 1, -0.2f, 0.2f},
        {"black king b6 out of its home rows",
         "8/8/1k6/8/8/8/8/4K3 w", 1, 0.3f, -0.3f},
        {"three pawns on a file: 3.0 material, -1.0 doubled",
         "4k3/8/8/4P3/4P3/4P3/8/4K3 w", 1, 2.0f, -2.0f},
        {"pawns e4 f3 one row apart",
         "4k3/8/8/8/4P3/5P2/8/4K3 w", 1, 2.4f, -2.4f},
        {"pawns e4 f4 side by side",
         "4k3/8/8/8/4PP2/8/8/4K3 w", 1, 2.1f, -2.1f},
        {"pawns e4 f2 too far apart",
         "4k3/8/8/8/4P3/8/5P2/4K3 w", 1, 2.0f, -2.0f},
        {"only the e-pawn nearest rank 1 meets the f-pawn",
         "4k3/8/4P3/8/8/4PP2/8/4K3 w", 1, 2.6f, -2.6f},
        {"black pawns d5 e6 one row apart",
         "4k3/8/4p3/3p4/8/8/8/4K3 w", 1, -2.4f, 2.4f},
        {"two bishops earn the pair bonus",
         "4k3/8/8/8/8/8/8/1BB1K3 w", 1, 6.65f, -6.4f},
        {"three bishops earn nothing",
         "4k3/8/8/8/8/8/8/1BBBK3 w", 1, 9.6f, -9.6f},
        {"one rook on its back row",
         "4k3/8/8/8/8/8/8/R3K3 w", 1, 5.0f, -5.0f},
        {"a rook off its back row",
         "4k3/8/8/8/8/8/R7/4K3 w", 1, 5.15f, -5.15f},
        {"two rooks earn the pair bonus",
         "4k3/8/8/8/8/8/8/R3K2R w", 1, 10.2f, -10.0f},
        {"black knight off its back row, black queen",
         "3qk3/8/2n5/8/8/8/8/4K3 w", 1, -13.55f, 13.55f},
    };
    // clang-format on
    for (const EvalCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Board board = board_from_fen(c.fen, c.variant);
        // The variant has to be set before scoring, as the evaluation takes it from the global and
        // not from the board.
        game_variant      = c.variant;
        // EXPECT_FLOAT_EQ allows a few units in the last place, because a sum of such terms need
        // not land on the literal's own float. Exact bits are tested further down.
        EXPECT_FLOAT_EQ(evaluate_position(&board, SIDE_WHITE), c.white);
        EXPECT_FLOAT_EQ(evaluate_position(&board, SIDE_BLACK), c.black);
    }
}

TEST_F(Evaluation, CountPiecesMatchesSideAndKind) {
    const Board board = board_from_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNB1KBNR w", 1);
    EXPECT_EQ(count_pieces(&board, SIDE_WHITE, KIND_PAWN), 8);
    EXPECT_EQ(count_pieces(&board, SIDE_WHITE, KIND_QUEEN), 0);
    EXPECT_EQ(count_pieces(&board, SIDE_BLACK, KIND_QUEEN), 1);
    EXPECT_EQ(count_pieces(&board, SIDE_BLACK, KIND_BISHOP), 2);
    // Empty squares count as a side and kind of their own: 64 squares less 31 pieces, White's
    // queen being absent, leaves 33.
    EXPECT_EQ(count_pieces(&board, SIDE_NONE, KIND_EMPTY), 33);
}

// The evaluation written out term by term, one square at a time, with the two counting
// passes: the engine's single pass must give the very same float bits.
float reference_evaluation(const Board* board, int side) {
    float score = 0.0f;
    // Indexed by side, 1 or 2, then by column. Each entry holds the row of the pawn met last in
    // that column, or -1 if there is none.
    int   pawn_row[3][8];
    // memset works on bytes, and filling an int with 0xFF bytes gives -1, which is no valid row.
    std::memset(pawn_row, -1, sizeof pawn_row);
    // Float addition is not associative, so the order of this walk is part of the expected result:
    // column by column, with rows rising from Black's back row 0 to White's back row 7.
    for (int x = 0; x < 8; ++x) {
        for (int y = 0; y < 8; ++y) {
            const int   s     = board->squares[x][y].side;
            const int   k     = board->squares[x][y].kind;
            // An empty square also gets the sign -1, which does no harm: its placement term is
            // zero, and adding -0.0 leaves the score unchanged.
            const float sign  = s == side ? 1.0f : -1.0f;
            const bool  white = s == SIDE_WHITE;
            const bool  black = s == SIDE_BLACK;
            float       place = 0.0f;
            if (k == KIND_ROOK && ((white && y != 7) || (black && y != 0)))
                place = 0.15f;
            if (k == KIND_KNIGHT && ((white && y != 7) || (black && y != 0)) && game_variant != 2)
                place = 0.25f;
            // A king off its two home rows costs 0.3. On them it gets nothing in columns 3 and 4
            // and 0.2 elsewhere: g1 earns 0.2, d8 earns 0, e3 loses 0.3.
            if (k == KIND_KING)
                place = ((white && y <= 5) || (black && y >= 2)) ? -0.3f
                        : (x == 3 || x == 4)                     ? 0.0f
                                                                 : 0.2f;
            // Placement is added on its own, before the material. Joining the two into one term
            // first could round differently and change the last bits.
            score += sign * place;
            if (k == KIND_QUEEN)
                score += sign * 10.0f;
            if (k == KIND_ROOK)
                score += sign * 5.0f;
            if (k == KIND_BISHOP)
                score += sign * 3.2f;
            if (k == KIND_KNIGHT)
                score += sign * 3.3f;
            // A pawn costs 0.5 if its side already has one in the column, however far apart they
            // stand. The row is then overwritten, so only the pawn nearest rank 1 counts for the
            // neighbour terms, for both colours. White pawns on e6, e3 and f3 give 3.0 - 0.5, then
            // 0.1 because e3 stands beside f3: 2.6.
            if (k == KIND_PAWN) {
                score += sign;
                if (pawn_row[s][x] != -1)
                    score += sign * -0.5f;
                pawn_row[s][x] = y;
            }
        }
    }
    // Each column is compared with the one to its right, hence the stop at 7. White's term comes
    // before Black's in each column, again because the order affects the rounding.
    for (int x = 0; x < 7; ++x) {
        for (int s = 1; s <= 2; ++s) {
            const int a = pawn_row[s][x];
            const int b = pawn_row[s][x + 1];
            if (a == -1 || b == -1)
                continue;
            // The same row gives 0.1 and adjacent rows give 0.4, so at most one of the two tests
            // holds. Pawns two or more rows apart get nothing.
            if (a == b)
                score += s == side ? 0.1f : -0.1f;
            if (a == b + 1 || a == b - 1)
                score += s == side ? 0.4f : -0.4f;
        }
    }
    // The bonus needs exactly two bishops, so a third one loses it. It is counted for the scored
    // side only; the opponent's pair is not subtracted.
    if (count_pieces(board, side, KIND_BISHOP) == 2)
        score += 0.25f;
    if (count_pieces(board, side, KIND_ROOK) == 2)
        score += 0.2f;
    return score;
}

// Comparing bit patterns is stricter than comparing floats: it tells 0.0 from -0.0. memcpy reads
// the bits without breaking the aliasing rules.
std::uint32_t float_bits(float f) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// Crowded random boards: many pawns per file, several bishops and rooks, kings anywhere.
class CrowdedBoards {
  public:
    Board next_board() {
        // Pawns fill three of the eight entries, so doubled pawns and neighbouring pawns turn up
        // often.
        static constexpr PieceKind KINDS[] = {KIND_QUEEN,  KIND_KING, KIND_ROOK, KIND_BISHOP,
                                              KIND_KNIGHT, KIND_PAWN, KIND_PAWN, KIND_PAWN};
        Board                      board{};
        // Makes 1 to 40 placements. Two may hit the same square, where the later one replaces the
        // earlier, so the board can hold fewer pieces than this number.
        const int                  pieces = 1 + next(40);
        for (int i = 0; i < pieces; ++i) {
            Square& square = board.squares[next(8)][next(8)];
            square.kind    = KINDS[next(8)];
            // Adding 1 skips SIDE_NONE, so a square with a piece on it has a real side.
            square.side    = static_cast<Side>(1 + next(2));
        }
        return board;
    }

  private:
    // A linear congruential generator whose unsigned arithmetic wraps at 32 bits. The result comes
    // from the upper half of the state, since the low bits of such a generator repeat after short
    // periods. n must be positive. From the starting state the first draw shifts down to 54236,
    // which modulo 40 is 36, so the first board gets 37 placements.
    int next(int n) {
        state_ = state_ * 1103515245u + 12345u;
        return static_cast<int>((state_ >> 16) % static_cast<std::uint32_t>(n));
    }
    // The fixed seed makes failures repeatable: each new CrowdedBoards yields the same boards in
    // the same order, so a round number in a trace identifies a board.
    std::uint32_t state_ = 12345;
};

TEST_F(Evaluation, SinglePassGivesTheSameBitsAsTheTermByTermSum) {
    CrowdedBoards boards;
    for (int round = 0; round < 2000; ++round) {
        const Board board = boards.next_board();
        // Even rounds use variant 1 and odd rounds variant 2, where knights get no development
        // bonus.
        game_variant      = 1 + round % 2;
        for (int side = SIDE_WHITE; side <= SIDE_BLACK; ++side) {
            SCOPED_TRACE(round);
            EXPECT_EQ(float_bits(evaluate_position(&board, side)),
                      float_bits(reference_evaluation(&board, side)));
        }
    }
}

// Scores in whole twentieths of a pawn. The weights are multiples of 0.05, so integers hold them
// exactly: 0.15 is 3, 3.2 is 64 and a pawn is 20.
int tally_of(const Board& board, int side) {
    EvalTally tally;
    evaluate_tally(&board, side, &tally);
    return evaluate_tally_total(tally);
}

TEST_F(Evaluation, TallyIsTheFloatScoreInTwentiethsUpToRounding) {
    // Documented scores: 0.45, 2.6, 6.65 and -6.4 pawns.
    game_variant = VARIANT_NORMAL;
    EXPECT_EQ(tally_of(board_from_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", 1), 1), 9);
    EXPECT_EQ(tally_of(board_from_fen("4k3/8/4P3/8/8/4PP2/8/4K3 w", 1), 1), 52);
    EXPECT_EQ(tally_of(board_from_fen("4k3/8/8/8/8/8/8/1BB1K3 w", 1), 1), 133);
    EXPECT_EQ(tally_of(board_from_fen("4k3/8/8/8/8/8/8/1BB1K3 w", 1), 2), -128);

    CrowdedBoards boards;
    for (int round = 0; round < 2000; ++round) {
        const Board board = boards.next_board();
        game_variant      = 1 + round % 2;
        for (int side = SIDE_WHITE; side <= SIDE_BLACK; ++side) {
            SCOPED_TRACE(round);
            const double twentieths = evaluate_position(&board, side) * 20.0;
            // Different tallies are at least 1 apart, so a tolerance of 0.1 absorbs the float
            // rounding but still fails if the tally is off by a single twentieth.
            EXPECT_NEAR(twentieths, tally_of(board, side), 0.1);
        }
    }
}

// Whether playing move on board changes no square but its own two: its piece lands on the
// destination and nothing else moves, disappears or changes kind.
bool changes_own_squares(const Board& board, const Board& after, const Move& move) {
    // One bit for each square whose kind or side differs between the two boards.
    std::uint64_t differ = 0;
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y)
            if (board.squares[x][y].kind != after.squares[x][y].kind ||
                board.squares[x][y].side != after.squares[x][y].side)
                differ |= board_square_bit(x, y);
    const Square& moving = board.squares[move.from_x][move.from_y];
    const Square& landed = after.squares[move.to_x][move.to_y];
    // An ordinary capture passes, as it changes just the two squares. En passant fails because a
    // third square is emptied, castling because the rook moves too, and promotion because the
    // piece that lands is of another kind.
    return differ == (board_square_bit(move.from_x, move.from_y) |
                      board_square_bit(move.to_x, move.to_y)) &&
           landed.kind == moving.kind && landed.side == moving.side;
}

// Every field of a tally equals the fresh tally of board.
void expect_same_tally(const EvalTally& tally, const Board& board, int side) {
    EvalTally fresh;
    evaluate_tally(&board, side, &fresh);
    // The fields are compared one by one, not just the total, so two errors that cancel out in the
    // sum still show.
    EXPECT_EQ(tally.pieces, fresh.pieces);
    EXPECT_EQ(tally.pawns, fresh.pawns);
    EXPECT_EQ(tally.own_bishops, fresh.own_bishops);
    EXPECT_EQ(tally.own_rooks, fresh.own_rooks);
    EXPECT_EQ(std::memcmp(tally.pawn_rows, fresh.pawn_rows, sizeof fresh.pawn_rows), 0);
}

TEST_F(Evaluation, TallyAfterAMoveEqualsAFreshTally) {
    // Pawn moves, captures, promotions, castling and en passant in both variants, and every
    // pseudo-legal move of crowded boards.
    struct Position {
        int         variant;
        const char* fen;
    };
    // Each board keeps its variant beside it, because the variant must be put back into the global
    // before moves are generated or scored.
    std::vector<std::pair<int, Board>> boards;
    // clang-format off
    const Position positions[] = {
        {1, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq"},
        {1, "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq"},
        {1, "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6"},
        {2, "r3k2r/ppp2ppp/2mqbm2/3pp3/3PP3/2MQBM2/PPP2PPP/R3K2R w KQkq"},
    };
    // clang-format on
    for (const Position& p : positions)
        boards.emplace_back(p.variant, board_from_fen(p.fen, p.variant));
    CrowdedBoards crowded;
    for (int round = 0; round < 300; ++round)
        boards.emplace_back(1 + round % 2, crowded.next_board());

    int plain_moves = 0;  // moves the board-free tally takes

    for (std::size_t i = 0; i < boards.size(); ++i) {
        const auto& [variant, board] = boards[i];
        game_variant                 = variant;
        // Both sides move on every board, whatever side the FEN names.
        for (int mover = SIDE_WHITE; mover <= SIDE_BLACK; ++mover) {
            // movegen_all hangs the moves on work.link as pool slots, while board itself stays
            // unchanged as the starting point for each move.
            Board work{};
            movegen_all(&work, &board, mover);
            for (int side = SIDE_WHITE; side <= SIDE_BLACK; ++side) {
                EvalTally tally;
                evaluate_tally(&board, side, &tally);
                const std::uint64_t occupied = board_occupied(board_occupancy(&board));
                EvalPass            pass;
                // The tally and the pass describe the board before the move. Everything below
                // derives the score after the move from them and compares it with a fresh
                // calculation.
                evaluate_pass(&board, side, occupied, &pass);
                for (const MoveSlot* m = work.link; m != nullptr; m = m->next) {
                    Board after;
                    board_copy_position(&after, &board);
                    board_make_slot_move(&after, m);
                    SCOPED_TRACE(testing::Message() << "board " << i << " move "
                                                    << test_move_text(m->move) << " side " << side);
                    // The changed squares are worked out from the board before the move, where the
                    // moving piece still stands on its starting square.
                    const Move          move    = m->move;
                    const std::uint64_t changed = board_move_squares(&board, move);
                    EvalTally           updated;
                    evaluate_tally_update(tally, &board, &after, changed, side, &updated);
                    expect_same_tally(updated, after, side);
                    // The second way to update: the tallies are prepared from side and mover
                    // alone, without a move, so one set can serve all of a mover's moves.
                    const EvalMoveTallies tallies = evaluate_move_tallies(tally, side, mover);
                    EvalTally             moved;
                    evaluate_tally_after_move(tallies, &board, &after, move, changed, &moved);
                    expect_same_tally(moved, after, side);
                    // The total comes without the board after for every move that changes
                    // only its own two squares.
                    const bool own_squares = changes_own_squares(board, after, move);
                    int        total       = 0;
                    // The return value says whether the total could be found without the board
                    // after the move. It must be true for exactly the moves that touch only their
                    // own two squares; total is checked only in that case.
                    EXPECT_EQ(evaluate_tally_total_after_move(tallies, &board, move, &total),
                              own_squares);
                    if (own_squares) {
                        // Counted once for each scored side, so one plain move adds 2.
                        ++plain_moves;
                        EXPECT_EQ(total, tally_of(after, side));
                    }
                    // The float score read only from the board's pieces and the move's squares,
                    // and taken from the board's pass but for the move's squares, or but for
                    // every square from the move's first one or an earlier one on.
                    const std::uint32_t score = float_bits(evaluate_position(&after, side));
                    // A piece on the new board stands either on a square that was occupied before
                    // or on one the move changed, so this union misses none. It may include
                    // squares that are now empty, and these must not affect the score.
                    EXPECT_EQ(float_bits(evaluate_position_among(&after, side, occupied | changed)),
                              score);
                    // The lowest changed square. A move at least empties its starting square, so
                    // the mask is not zero and the result stays below 64.
                    const int first = std::countr_zero(changed);
                    for (const int start : {64, first, first / 2, 0}) {
                        // Start 64 stands for no extra squares and is handled apart, because
                        // shifting a 64-bit value by 64 is undefined. With first = 52 the other
                        // masks cover squares 52 to 63, 26 to 63, and the whole board. Marking
                        // more squares than really changed must still give the same bits.
                        const std::uint64_t from_start =
                            start == 64 ? 0 : ~std::uint64_t{0} << start;
                        EXPECT_EQ(float_bits(evaluate_position_changed(&after, side, pass,
                                                                       changed | from_start)),
                                  score);
                    }
                }
            }
            // Returns the slots to the pool after each mover. The lists of some 300 boards would
            // otherwise pile up there.
            movepool_free_list(&work);
        }
    }
    // Guards against a test that passes emptily: if few moves reached the branch above, its
    // comparison would prove little.
    EXPECT_GT(plain_moves, 1000);  // the board-free tally has been put to the test
}

// The search scores a leaf by resuming the pass over its grandparent, the node two plies up,
// at the first square either move changed. Every leaf two plies below every node of trees of
// depth 3, in both variants, for both sides, gets the bits of a fresh evaluation.
int grandchild_mismatches(const Board* grandparent, int mover, int depth) {
    int                 mismatches = 0;
    const std::uint64_t occupied   = board_occupied(board_occupancy(grandparent));
    // Indexed by side, so entries 1 and 2 are filled and entry 0 is left unused.
    EvalPass            passes[3];
    for (int side = SIDE_WHITE; side <= SIDE_BLACK; ++side)
        evaluate_pass(grandparent, side, occupied, &passes[side]);
    Board children{};
    movegen_all(&children, grandparent, mover);
    for (const MoveSlot* m = children.link; m != nullptr; m = m->next) {
        Board child;
        board_copy_position(&child, grandparent);
        board_make_slot_move(&child, m);
        // Squares changed by the first move, measured on the grandparent. The reply's squares are
        // measured on the child, and the union covers each square where the leaf can differ from
        // the grandparent.
        const std::uint64_t parent_changed = board_move_squares(grandparent, m->move);
        Board               leaves{};
        movegen_all(&leaves, &child, board_other_side(static_cast<Side>(mover)));
        for (const MoveSlot* l = leaves.link; l != nullptr; l = l->next) {
            Board leaf;
            board_copy_position(&leaf, &child);
            board_make_slot_move(&leaf, l);
            const std::uint64_t changed = board_move_squares(&child, l->move);
            // The pass is two moves old here, so leaving out either move's squares would reuse
            // stale terms. Mismatches are counted instead of asserted, which keeps the recursion
            // free of test macros.
            for (int side = SIDE_WHITE; side <= SIDE_BLACK; ++side)
                if (float_bits(evaluate_position_changed(&leaf, side, passes[side],
                                                         parent_changed | changed)) !=
                    float_bits(evaluate_position(&leaf, side)))
                    ++mismatches;
        }
        // Freed before going deeper, so that the pool holds just one list of children for each
        // level of the recursion.
        movepool_free_list(&leaves);
        // Called with depth 3, the root checks leaves at ply 2. Each child then acts as
        // grandparent with depth 2, checks leaves at ply 3 and goes no further.
        if (depth > 2)
            mismatches += grandchild_mismatches(&child, board_other_side(static_cast<Side>(mover)),
                                                depth - 1);
    }
    movepool_free_list(&children);
    return mismatches;
}

TEST_F(Evaluation, LeafResumedFromItsGrandparentsPassEqualsAFreshScore) {
    struct Tree {
        int         variant;
        const char* fen;
        // The side that moves first from the root; the replies alternate from there.
        int         side;
    };
    // clang-format off
    const Tree trees[] = {
        {VARIANT_NORMAL, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq", SIDE_WHITE},
        {VARIANT_NORMAL, "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6", SIDE_WHITE},
        {VARIANT_NORMAL, "8/P1k5/8/3pP3/8/8/1p4K1/8 b - -", SIDE_BLACK},
        {VARIANT_KNIGHTMATE, "r3k2r/ppp2ppp/2mqbm2/3pp3/3PP3/2MQBM2/PPP2PPP/R3K2R w KQkq", SIDE_WHITE},
        {VARIANT_KNIGHTMATE, "8/1P6/8/3k4/8/2M5/4P1p1/4K3 b - -", SIDE_BLACK},
    };
    // clang-format on
    for (const Tree& t : trees) {
        SCOPED_TRACE(t.fen);
        // Set before the tree is walked, since move generation and scoring run under the current
        // variant.
        game_variant      = t.variant;
        const Board board = board_from_fen(t.fen, t.variant);
        EXPECT_EQ(grandchild_mismatches(&board, t.side, 3), 0);
    }
}

}  // namespace

namespace {

// score_twentieths against std::lround of the clamped score times 20: on the halves of a
// twentieth around 0 (where the direction of rounding shows) and on floats spread over every
// bit pattern, NaNs aside.
TEST(ScoreTwentieths, RoundAsLround) {
    // The reference calculation, done in double. Clamping to a million either way keeps the
    // product within 20 million, so lround gets a value that fits an int even for infinities and
    // huge floats.
    const auto plain = [](float score) {
        const double clamped = std::fmin(std::fmax(static_cast<double>(score), -1.0e6), 1.0e6);
        return static_cast<int>(std::lround(clamped * 20.0));
    };
    // Steps of a fortieth up to 100.025 on both sides of zero, so odd k lie at or next to a half.
    // k = 5 is exactly 0.125, or 2.5 twentieths, which lround takes away from zero to 3; k = -5
    // gives -3.
    for (int k = -4001; k <= 4001; ++k) {
        const float score = static_cast<float>(k) / 40.0f;
        EXPECT_EQ(score_twentieths(score), plain(score)) << score;
    }
    int compared = 0;
    // The counter is 64 bits wide because a 32-bit one would wrap and never exceed the limit. The
    // step is odd, so the low bits of the pattern vary as well as the exponent. It visits 65552
    // patterns.
    for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 65521) {
        // The float of these bits (the WebAssembly build's C++ library has no std::bit_cast).
        const std::uint32_t pattern = static_cast<std::uint32_t>(bits);
        float               score   = 0.0f;
        std::memcpy(&score, &pattern, sizeof score);
        // NaNs have no meaningful rounded value to compare. Infinities are kept and test the
        // clamp.
        if (std::isnan(score))
            continue;
        ++compared;
        ASSERT_EQ(score_twentieths(score), plain(score)) << score;
    }
    // About one pattern in 256 is a NaN, so some 65300 comparisons are expected. The bound catches
    // a loop that ends early or skips too much.
    EXPECT_GT(compared, 60000);
}

}  // namespace
