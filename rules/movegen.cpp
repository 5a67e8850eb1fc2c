// rules/movegen.cpp - move generation in both variants, with the legality filter.
//
// Every move passes one gate, which drops the moves leaving the mover's royal piece attacked
// (while the filter runs) and hands the rest to an output: pushed at the front of a work
// record's pool list, appended to a move list in generation order, or only counted. Both kinds
// of list are read from the last move generated back to the first, so the search meets the
// moves in the reverse of the generation order below.
#include "rules/movegen.h"
#include "rules/royal_safety.h"

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <type_traits>
#include <variant>

#include "rules/board.h"
#include "rules/board_geometry.h"
#include "rules/movepool.h"

int          king_safety_filter = 1;
std::int64_t movegen_trials     = 0;

namespace {

// This order fixes the order of the promotions generated.
constexpr int PROMOTIONS[4] = {KIND_ROOK, KIND_BISHOP, KIND_QUEEN, KIND_KNIGHT};

enum class Filter {
    none,  // every move passes (movegen_all, and movegen_piece with the flag off)
    full,  // every move is tried on a copy
    fast,  // only moves that could expose the royal piece are tried on a copy
};

inline constexpr int CHECK_UNKNOWN = 1;  // board_in_check not asked yet

// Where generated moves go: pushed at the front of a work record's pool list, or appended to
// a move list through a write cursor the generator holds. A move's fields are bytes, and a
// byte store may alias any memory: through the list's own fields, every move written would
// read its pointer, count and capacity again. The count is stored back once, by
// output_close.
struct PoolOutput {
    Board* work;
};
struct ListOutput {
    MoveList* list;
    Move*     moves;
    int       count;
    int       capacity;  // moves beyond it are dropped
};
// Or only counted: perft needs no more of its last ply's moves.
struct CountOutput {
    int* count;
};

// Filtering is false for the generator without the legality filter, which then costs nothing.
template <class Output, bool Filtering> struct Gen {
    static constexpr bool filtering = Filtering;
    Output                out;
    const Board*          board;
    Filter                filter;
    int check_state = CHECK_UNKNOWN;  // cached board_in_check of the side generated
    // What the fast filter knows before a trial; nothing for a generator without the filter.
    [[no_unique_address]] std::conditional_t<Filtering, RoyalSafety, std::monostate> safety{};
    // The board's occupancy, where the caller carries it: the fast filter then answers the
    // royal piece's own moves without a trial.
    const BoardOccupancy* occupancy = nullptr;
};

Filter filter_from_flag() {
    return king_safety_filter == 1 ? Filter::full : Filter::none;
}

// Plays the move on a copy: does it leave the mover's royal piece attacked?
bool trial_leaves_royal_attacked(const Board* board, int fx, int fy, int tx, int ty, int promotion,
                                 int double_step) {
    ++movegen_trials;
    Board copy;
    board_copy_position(&copy, board);
    board_make_move(&copy, fx, fy, tx, ty, promotion, double_step);
    return board_in_check(&copy, board->squares[fx][fy].side) == 0;
}

Move make_move_fields(int fx, int fy, int tx, int ty, int promotion, int double_step) {
    return Move{static_cast<std::int8_t>(fx),        static_cast<std::int8_t>(fy),
                static_cast<std::int8_t>(tx),        static_cast<std::int8_t>(ty),
                static_cast<std::int8_t>(promotion), static_cast<std::int8_t>(double_step)};
}

void push_move(PoolOutput out, const Move& move) {
    MoveSlot* const slot = movepool_alloc();
    if (slot == nullptr)
        return;  // a full pool silently drops the move
    slot->move     = move;
    slot->next     = out.work->link;
    out.work->link = slot;
}

ListOutput list_output_open(MoveList* list) {
    return {list, list->moves, list->count, list->capacity};
}

void push_move(ListOutput& out, const Move& move) {
    if (out.count < out.capacity)
        out.moves[out.count++] = move;
}

void push_move(CountOutput out, const Move&) {
    ++*out.count;
}

// Ends a generation: a move list takes its new count; the others are up to date.
void output_close(const ListOutput& out) {
    out.list->count = out.count;
}
void output_close(PoolOutput) {}

// The legality filter's part of the gate: true when the move is to be dropped.
template <class G>
bool filter_drops(const G& g, int fx, int fy, int tx, int ty, int promotion, int double_step) {
    if (g.filter == Filter::full)
        return trial_leaves_royal_attacked(g.board, fx, fy, tx, ty, promotion, double_step);
    if (board_move_surely_safe(g.safety, g.board, fx, fy, tx))
        return false;
    const Side mover = g.board->squares[fx][fy].side;
    return board_move_exposes_royal(g.safety, g.board, g.occupancy, fx, fy, tx, ty, mover, [&] {
        // The fast filter's trial knows where the royal piece stood, so it needs not look for
        // it on the copy.
        ++movegen_trials;
        const Move move = make_move_fields(fx, fy, tx, ty, promotion, double_step);
        Board      copy;
        board_copy_position(&copy, g.board);
        board_make_listed_move(&copy, move);
        return board_royal_attacked_after(g.safety, g.board, &copy, move, mover);
    });
}

// Small enough to be inlined into every generator: the search generates without the filter.
// Every generator passes squares on the board.
template <class G>
void gate(G& g, int fx, int fy, int tx, int ty, int promotion = 0, int double_step = 0) {
    if constexpr (G::filtering) {
        if (g.filter != Filter::none && filter_drops(g, fx, fy, tx, ty, promotion, double_step))
            return;
    }
    push_move(g.out, make_move_fields(fx, fy, tx, ty, promotion, double_step));
}

// The moves of a slider along its ray directions from (x, y), each to the edge or a piece: a
// bishop's four diagonal ones, a rook's four orthogonal ones, a queen's diagonal ones, then
// its orthogonal ones.
template <class G> void gen_rays(G& g, int x, int y, PieceKind kind) {
    const Square* squares     = &g.board->squares[0][0];
    const Side    mover       = g.board->squares[x][y].side;
    const int     from        = board_square_index(x, y);
    const int first_direction = kind == KIND_ROOK ? BOARD_FIRST_ORTHOGONAL : BOARD_FIRST_DIAGONAL;
    const int end = kind == KIND_BISHOP ? BOARD_FIRST_ORTHOGONAL : BOARD_FIRST_ORTHOGONAL + 4;
    for (int d = first_direction; d < end; ++d) {
        const int t = board_ray_first_piece(
            squares, from, d, [&g, x, y](int empty) { gate(g, x, y, empty >> 3, empty & 7); });
        if (t >= 0 && squares[t].side != mover)
            gate(g, x, y, t >> 3, t & 7);  // a capture ends the direction; an own piece blocks
    }
}

// One move to each target that is empty or holds a piece of another side, in target order.
template <class G> void gen_targets(G& g, int x, int y, const BoardTargets& targets) {
    const Square* squares = &g.board->squares[0][0];
    const Side    mover   = g.board->squares[x][y].side;
    for (int k = 0; k < targets.count; ++k) {
        const int     t      = targets.squares[k];
        const Square& target = squares[t];
        if (target.kind == KIND_EMPTY || target.side != mover)
            gate(g, x, y, t >> 3, t & 7);
    }
}

template <class G> void gen_jumps(G& g, int x, int y) {
    gen_targets(g, x, y, board_knight_targets[board_square_index(x, y)]);
}

// One step in each of the eight directions, diagonal ones first.
template <class G> void gen_steps(G& g, int x, int y) {
    gen_targets(g, x, y, board_step_targets[board_square_index(x, y)]);
}

template <class G> void gen_pawn(G& g, int x, int y) {
    const Board*  b       = g.board;
    const Square* squares = &b->squares[0][0];
    const Side    side    = squares[board_square_index(x, y)].side;
    const bool    white   = side == SIDE_WHITE;
    const int     d       = board_pawn_forward(side);
    const int     ahead   = y + d;
    if (ahead < 0 || ahead > 7)
        return;  // a pawn on its last row has no move

    const bool promotes = y == (white ? 1 : 6);
    auto       enemy    = [squares, side](int i) {
        return squares[i].kind != KIND_EMPTY && squares[i].side != side;
    };
    // A step or a capture onto file tx of the row ahead, promoting four ways on the last row.
    auto advance = [&g, x, y, ahead, promotes](int tx) {
        if (promotes) {
            for (const int p : PROMOTIONS)
                gate(g, x, y, tx, ahead, p);
        } else {
            gate(g, x, y, tx, ahead);
        }
    };
    const int step = board_square_index(x, ahead);
    if (squares[step].kind == KIND_EMPTY) {
        advance(x);
        const int start_row = white ? 6 : 1;
        if (y == start_row && squares[step + d].kind == KIND_EMPTY)
            gate(g, x, y, x, ahead + d, 0, 1);
    }
    for (const int tx : {x - 1, x + 1}) {
        if (tx < 0 || tx > 7)
            continue;
        const int target = board_square_index(tx, ahead);
        if (enemy(target))
            advance(tx);
        // en passant: the pawn beside us has just made its double step
        if (board_marked_pawn_at(b, tx, y) && board_en_passant_open(b, side))
            gate(g, x, y, tx, ahead);
    }
}

// The castlings open to the royal piece on (x, y), king side and queen side each decided by
// itself: first by the rights, the rook in its corner and the empty squares between (an inline
// test, which most positions fail), then by the attack tests, for a side whose rook and empty
// squares allow it; they read the board's occupancy, worked out here where the generator has
// none.
struct CastlingSides {
    bool kingside;
    bool queenside;
};
inline CastlingSides castlings_clear(const Board* b, int y, Side side) {
    const bool white    = side == SIDE_WHITE;
    auto       own_rook = [&](int rx) {
        return b->squares[rx][y].kind == KIND_ROOK && b->squares[rx][y].side == side;
    };
    auto               empty         = [&](int fx) { return b->squares[fx][y].kind == KIND_EMPTY; };
    const std::uint8_t kingside_lost = white ? b->white_kingside_lost : b->black_kingside_lost;
    const std::uint8_t queenside_lost = white ? b->white_queenside_lost : b->black_queenside_lost;
    return {kingside_lost == 0 && own_rook(7) && empty(5) && empty(6),
            queenside_lost == 0 && own_rook(0) && empty(1) && empty(2) && empty(3)};
}

struct CastlingsOpen {
    bool kingside;
    bool queenside;
    int  check_state;  // the generator's cached board_in_check, asked here when needed
};
CastlingsOpen castlings_open(const Board* b, int x, int y, CastlingSides clear, int check_state,
                             const BoardOccupancy* carried_occupancy) {
    const Side side = b->squares[x][y].side;
    if (check_state == CHECK_UNKNOWN)
        check_state = board_in_check(b, side);
    if (check_state == 0)
        return {false, false, check_state};

    // The square passed over counts as attacked when the royal piece standing on it would be:
    // when the enemy attacks that empty square with the royal piece lifted from its own.
    const BoardOccupancy occupancy =
        carried_occupancy != nullptr ? *carried_occupancy : board_occupancy(b);
    const Side          enemy                = board_other_side(side);
    const std::uint64_t lifted               = board_square_bit(x, y);
    auto                passed_over_attacked = [&](int px) {
        return board_attacked_by_sets(b, px, y, enemy, occupancy, lifted);
    };
    return {clear.kingside && !passed_over_attacked(5), clear.queenside && !passed_over_attacked(3),
            check_state};
}

// Castling, king side first. The generator is not handed on: see movegen_piece_list.
template <class G> void gen_castling(G& g, int x, int y) {
    if (king_safety_filter != 1 || x != 4)
        return;
    const CastlingSides clear = castlings_clear(g.board, y, g.board->squares[x][y].side);
    if (!clear.kingside && !clear.queenside)
        return;
    const CastlingsOpen open = castlings_open(g.board, x, y, clear, g.check_state, g.occupancy);
    g.check_state            = open.check_state;
    if (open.kingside)
        gate(g, x, y, 6, y);
    if (open.queenside)
        gate(g, x, y, 2, y);
}

template <class G> void gen_piece(G& g, int x, int y) {
    const bool      knightmate = game_variant == VARIANT_KNIGHTMATE;
    const PieceKind kind       = g.board->squares[x][y].kind;
    switch (kind) {
    case KIND_PAWN:
        gen_pawn(g, x, y);
        break;
    case KIND_BISHOP:
    case KIND_ROOK:
    case KIND_QUEEN:
        gen_rays(g, x, y, kind);
        break;
    case KIND_KING:  // the royal piece jumps like a knight in Knightmate
        if (knightmate) {
            gen_castling(g, x, y);
            gen_jumps(g, x, y);
        } else {
            gen_steps(g, x, y);
            gen_castling(g, x, y);
        }
        break;
    case KIND_KNIGHT:  // steps like a king in Knightmate, and never castles
        if (knightmate)
            gen_steps(g, x, y);
        else
            gen_jumps(g, x, y);
        break;
    default:
        break;
    }
}

// Generates every piece of side in board order. A work record gets the position once, as
// every per-piece copy would leave the same position in it.
template <class G> void gen_side(G& g, int side) {
    bool          copied  = false;
    const Square* squares = &g.board->squares[0][0];
    for (int i = 0; i < 64; ++i) {
        if (squares[i].kind == KIND_EMPTY || squares[i].side != side)
            continue;
        if constexpr (std::is_same_v<decltype(g.out), PoolOutput>) {
            if (!copied) {
                board_copy_position(g.out.work, g.board);
                copied = true;
            }
        }
        gen_piece(g, i >> 3, i & 7);
    }
}

template <class Output> void generate_legal(Output out, const Board* board, int side) {
    Gen<Output, true> g{out, board, filter_from_flag()};
    if (g.filter == Filter::full) {
        g.filter      = Filter::fast;
        g.safety      = board_royal_safety(board, side);
        g.check_state = g.safety.attacked ? 0 : -1;
    }
    gen_side(g, side);
    output_close(g.out);
}

// The squares of a set of a few squares (a piece's moves, the pawns' targets). std::popcount
// is a library call where the processor has no instruction for it (baseline x86-64), and a sum
// of bit fields in registers takes more steps than this loop for such sets.
int count_squares(std::uint64_t squares) {
    int count = 0;
    for (; squares != 0; squares &= squares - 1)
        ++count;
    return count;
}

// The squares the piece of kind on square i reaches, the pieces of occupied blocking the
// sliders: its moves are these less its own side's, and castling. None for a pawn, whose
// moves are counted apart. Inlined into each counter: a call would cost it a third as much again.
[[gnu::always_inline]] inline std::uint64_t piece_reach(PieceKind kind, int i,
                                                        std::uint64_t occupied) {
    const bool knightmate = game_variant == VARIANT_KNIGHTMATE;
    switch (kind) {
    case KIND_BISHOP:
        return board_diagonal_reach(i, occupied);
    case KIND_ROOK:
        return board_orthogonal_reach(i, occupied);
    case KIND_QUEEN:
        return board_diagonal_reach(i, occupied) | board_orthogonal_reach(i, occupied);
    case KIND_KNIGHT:
        return (knightmate ? board_step_targets : board_knight_targets)[i].set;
    case KIND_KING:
        return (knightmate ? board_knight_targets : board_step_targets)[i].set;
    default:
        return 0;
    }
}

}  // namespace

void movegen_piece(Board* work, const Board* board, int x, int y) {
    board_copy_position(work, board);
    Gen<PoolOutput, true> g{{work}, board, filter_from_flag()};
    gen_piece(g, x, y);
}

void movegen_legal(Board* work, const Board* board, int side) {
    generate_legal(PoolOutput{work}, board, side);
}

void movegen_legal_list(MoveList* list, const Board* board, int side) {
    generate_legal(list_output_open(list), board, side);
}

void movegen_legal_list(MoveList* list, const Board* board, const RoyalSafety& safety,
                        const BoardOccupancy& occupancy, int side) {
    Gen<ListOutput, true> g{list_output_open(list), board, Filter::fast};
    g.safety      = safety;
    g.check_state = safety.attacked ? 0 : -1;  // board_in_check's answer, known already
    g.occupancy   = &occupancy;
    gen_side(g, side);
    output_close(g.out);
}

void movegen_all(Board* work, const Board* board, int side) {
    Gen<PoolOutput, false> g{{work}, board, Filter::none};
    gen_side(g, side);
}

void movegen_piece_list(MoveList* list, const Board* board, const RoyalSafety& safety,
                        const BoardOccupancy& occupancy, int x, int y) {
    // The generator is this function's own and never handed to a function not inlined here,
    // so a move written cannot alias its cursor, which stays in registers.
    Gen<ListOutput, false> g{list_output_open(list), board, Filter::none};
    g.check_state = safety.attacked ? 0 : -1;  // board_in_check's answer, known already
    g.occupancy   = &occupancy;
    gen_piece(g, x, y);
    output_close(g.out);
}

// A piece at a time: the one generator of every piece's moves to a list is movegen_piece_list's.
void movegen_pieces_list(MoveList* list, const Board* board, const RoyalSafety& safety,
                         const BoardOccupancy& occupancy, std::uint64_t pieces) {
    for (; pieces != 0; pieces &= pieces - 1) {
        const int i = std::countr_zero(pieces);
        movegen_piece_list(list, board, safety, occupancy, i >> 3, i & 7);
    }
}

namespace {

// The squares of row y.
constexpr std::uint64_t row_squares(int y) {
    return std::uint64_t{0x0101010101010101} << y;
}

// Moves to a set of targets, four to each on the row where pawns promote.
int pawn_targets_moves(std::uint64_t targets, int promotion_row) {
    return count_squares(targets) + 3 * count_squares(targets & row_squares(promotion_row));
}

// The moves of side's pawns among pawns, counted as gen_pawn generates them: a step ahead to
// an empty square, a double step from the start row over two, a capture of a piece of another
// side ahead on either neighbouring file (each promoting four ways on the last row), and the
// capture en passant of the pawn beside that has just double-stepped. Pawns on their last row
// have none.
int pawns_moves(const Board* board, std::uint64_t pawns, Side side, std::uint64_t occupied,
                std::uint64_t own) {
    const bool          white    = side == SIDE_WHITE;
    const int           last_row = white ? 0 : 7;
    const std::uint64_t empty    = ~occupied;
    const std::uint64_t enemy    = occupied & ~own;
    const std::uint64_t movers   = pawns & ~row_squares(last_row);
    // A square index grows by 1 a row toward Black's side (y + 1) and by 8 a file to the right.
    const auto ahead = [side](std::uint64_t set, int files) {
        const int shift = 8 * files + board_pawn_forward(side);
        return shift > 0 ? set << shift : set >> -shift;
    };
    const std::uint64_t steps   = ahead(movers, 0) & empty;
    const std::uint64_t doubles = ahead(steps & row_squares(white ? 5 : 2), 0) & empty;
    int                 count   = pawn_targets_moves(steps, last_row) + count_squares(doubles) +
                pawn_targets_moves(ahead(movers, -1) & enemy, last_row) +
                pawn_targets_moves(ahead(movers, 1) & enemy, last_row);
    // The capture en passant, by a pawn of ours beside the marked pawn (on neither pawn's last
    // row).
    if (board_en_passant_open(board, side))
        count += count_squares(movers & board_en_passant_takers(board));
    return count;
}

}  // namespace

namespace {

// The moves of side's pieces on the squares of pieces counted from the occupancy: the pawns'
// together, every other piece's from its reach, but for the royal pieces, whose moves
// royal(x, y) counts (castling is theirs).
template <class Royal>
int pieces_counted(const Board* board, const BoardOccupancy& occupancy, Side side,
                   std::uint64_t pieces, Royal&& royal) {
    const std::uint64_t occupied = board_occupied(occupancy);
    const std::uint64_t own      = occupancy.of_side[side];
    int                 count    = 0;
    std::uint64_t       pawns    = 0;
    for (; pieces != 0; pieces &= pieces - 1) {
        const int       i    = std::countr_zero(pieces);
        const PieceKind kind = board->squares[i >> 3][i & 7].kind;
        if (kind == KIND_PAWN)
            pawns |= std::uint64_t{1} << i;
        else if (kind == KIND_KING)
            count += royal(i >> 3, i & 7);
        else
            count += count_squares(piece_reach(kind, i, occupied) & ~own);
    }
    return count + pawns_moves(board, pawns, side, occupied, own);
}

}  // namespace

int movegen_pieces_count(const Board* board, const RoyalSafety& safety,
                         const BoardOccupancy& occupancy, Side side, std::uint64_t pieces) {
    int                     castlings = 0;
    Gen<CountOutput, false> g{{&castlings}, board, Filter::none};
    g.check_state     = safety.attacked ? 0 : -1;  // board_in_check's answer, known already
    g.occupancy       = &occupancy;
    const int counted = pieces_counted(board, occupancy, side, pieces, [&](int x, int y) {
        gen_castling(g, x, y);  // its attack tests are the generator's
        const int i = board_square_index(x, y);
        return count_squares(piece_reach(KIND_KING, i, board_occupied(occupancy)) &
                             ~occupancy.of_side[side]);
    });
    return counted + castlings;
}

namespace {

// The moves of side's first royal piece but castling (its steps or jumps), where it has one:
// a move that leaves it the first (board_royal_steps_first) is counted when the enemy does not
// attack the destination, as the gate answers it; any other passes the gate.
int royal_steps_counted(Gen<CountOutput, true>& gated, const BoardOccupancy& occupancy, Side side) {
    const RoyalSafety&  safety = gated.safety;
    const int           x      = safety.royal >> 3;
    const int           y      = safety.royal & 7;
    const std::uint64_t targets =
        piece_reach(KIND_KING, safety.royal, 0) & ~occupancy.of_side[side];
    int count = 0;
    for (std::uint64_t t = targets; t != 0; t &= t - 1) {
        const int i = std::countr_zero(t);
        if (board_royal_steps_first(safety, gated.board, occupancy, x, y, i >> 3, i & 7, side))
            count += board_royal_step_attacked(gated.board, occupancy, x, y, i >> 3, i & 7, side)
                         ? 0
                         : 1;
        else
            gate(gated, x, y, i >> 3, i & 7);
    }
    return count;
}

}  // namespace

int movegen_legal_count(const Board* board, const RoyalSafety& safety,
                        const BoardOccupancy& occupancy, int side) {
    int                    gated_count = 0;
    Gen<CountOutput, true> gated{{&gated_count}, board, Filter::fast};
    gated.safety      = safety;
    gated.check_state = safety.attacked ? 0 : -1;  // board_in_check's answer, known already
    gated.occupancy   = &occupancy;
    // The pieces with a move board_move_surely_safe may not answer pass the gate: those of the
    // trial squares, the royal pieces (a second one among them, below) and the marked pawn,
    // whose steps along its own file it leaves to the gate. The first royal piece's steps are
    // counted apart, its castlings gated.
    const std::uint64_t own     = occupancy.of_side[side];
    const std::uint64_t royal   = safety.has_royal ? std::uint64_t{1} << safety.royal : 0;
    std::uint64_t       through = board_trial_squares(safety, board);
    if (safety.has_royal && board->ep_active == 1)
        through |= board_square_bit(board->ep_x, board->ep_y);
    through &= own & ~royal;
    int counted = 0;
    if (royal != 0) {
        counted += royal_steps_counted(gated, occupancy, static_cast<Side>(side));
        gen_castling(gated, safety.royal >> 3, safety.royal & 7);
    }
    for (std::uint64_t pieces = through; pieces != 0; pieces &= pieces - 1) {
        const int i = std::countr_zero(pieces);
        gen_piece(gated, i >> 3, i & 7);
    }
    // Every move of the other pieces is surely safe, and counted from the occupancy; a second
    // royal piece's are counted by the gate.
    counted += pieces_counted(board, occupancy, static_cast<Side>(side), own & ~through & ~royal,
                              [&](int x, int y) {
                                  gen_piece(gated, x, y);
                                  return 0;
                              });
    return gated_count + counted;
}
