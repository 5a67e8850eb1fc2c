// rules/board_attack.cpp - attack and check detection, and whether a side can move at all.
#include <bit>
#include <initializer_list>

#include "rules/board.h"
#include "rules/board_geometry.h"
#include "rules/movegen.h"
#include "rules/movepool.h"
#include "rules/royal_safety.h"

namespace {

// The piece is a bishop, rook or queen that slides along ray direction d.
bool slides_along(const Square& piece, int d) {
    const PieceKind slider = d < BOARD_FIRST_ORTHOGONAL ? KIND_BISHOP : KIND_ROOK;
    return piece.kind == slider || piece.kind == KIND_QUEEN;
}

constexpr unsigned kind_bit(PieceKind kind) {
    return 1u << kind;
}

// The kinds (as kind_bit) of attacker's pieces that attack a square when one of them is the
// first piece met from it along ray direction d: the sliders of that line and, one step away,
// the piece that steps like a king and a pawn that takes towards the square (a pawn takes
// diagonally forward: White towards row 0, so from one row further on).
unsigned line_attacker_kinds(int d, bool one_step, int attacker) {
    const bool diagonal = d < BOARD_FIRST_ORTHOGONAL;
    unsigned   kinds    = kind_bit(KIND_QUEEN) | kind_bit(diagonal ? KIND_BISHOP : KIND_ROOK);
    if (!one_step)
        return kinds;
    kinds |= kind_bit(board_stepper_kind());
    if (diagonal && BOARD_RAY_STEPS[d].dy == -board_pawn_forward(attacker))
        kinds |= kind_bit(KIND_PAWN);
    return kinds;
}

// The piece on square nearest, the first met from square i along ray direction d, attacks i
// for attacker.
bool nearest_on_line_attacks(const Square* squares, int i, int d, int nearest, int attacker) {
    const BoardStep& s        = BOARD_RAY_STEPS[d];
    const bool       one_step = nearest == i + board_square_index(s.dx, s.dy);
    return squares[nearest].side == attacker &&
           (line_attacker_kinds(d, one_step, attacker) & kind_bit(squares[nearest].kind)) != 0;
}

// The first piece met from square i along one of the eight ray directions attacks it for
// attacker: every attack but a knight's jump.
bool line_attacks(const Square* squares, int i, int attacker) {
    for (int d = 0; d < 8; ++d) {
        const int nearest = board_ray_first_piece(squares, i, d);
        if (nearest >= 0 && nearest_on_line_attacks(squares, i, d, nearest, attacker))
            return true;
    }
    return false;
}

// The piece of attacker that jumps like a knight stands a jump away from square i.
bool jump_attacks(const Square* squares, int i, int attacker) {
    const PieceKind     leaper  = board_leaper_kind();
    const BoardTargets& targets = board_knight_targets[i];
    for (int k = 0; k < targets.count; ++k) {
        const Square& sq = squares[targets.squares[k]];
        if (sq.kind == leaper && sq.side == attacker)
            return true;
    }
    return false;
}

// What one walk along each ray from side's royal piece on square royal finds: whether the
// first piece met attacks the royal piece (line_attacks), and which of side's pieces are the
// first met with an enemy slider of that line next behind them (pinned while nothing attacks
// the royal piece). The pieces along a ray are found from its set of squares in occupied.
struct RoyalRays {
    bool          line_attacks;
    std::uint64_t pinned;
};

RoyalRays walk_royal_rays(const Square* squares, const BoardOccupancy& occupancy, int royal,
                          int side) {
    const int           attacker = board_other_side(static_cast<Side>(side));
    const std::uint64_t occupied = board_occupied(occupancy);
    const std::uint64_t others   = occupied & ~occupancy.of_side[side];
    RoyalRays           rays{false, 0};
    for (int d = 0; d < 8; ++d) {
        // Only a ray that holds a piece of another side can hold an attacker or a pinner.
        if ((board_ray_sets[royal][d] & others) == 0)
            continue;
        std::uint64_t blockers = board_ray_sets[royal][d] & occupied;
        const int     nearest  = board_ray_nearest(blockers, d);
        if (squares[nearest].side != side) {
            rays.line_attacks |= nearest_on_line_attacks(squares, royal, d, nearest, attacker);
            continue;
        }
        blockers &= board_ray_sets[nearest][d];
        if (blockers == 0)
            continue;
        const Square& behind = squares[board_ray_nearest(blockers, d)];
        if (behind.side != side && slides_along(behind, d))
            rays.pinned |= std::uint64_t{1} << nearest;
    }
    return rays;
}

}  // namespace

int board_attacked_by(const Board* board, int x, int y, int attacker) {
    const Square* squares = &board->squares[0][0];
    const int     i       = board_square_index(x, y);
    return jump_attacks(squares, i, attacker) || line_attacks(squares, i, attacker) ? 0 : -1;
}

namespace {

// A piece of kind stands on one of the squares of candidates.
bool set_holds(const Square* squares, std::uint64_t candidates, PieceKind kind) {
    for (; candidates != 0; candidates &= candidates - 1)
        if (squares[std::countr_zero(candidates)].kind == kind)
            return true;
    return false;
}

}  // namespace

bool board_attacked_by_sets(const Board* board, int x, int y, int attacker,
                            const BoardOccupancy& occupancy, std::uint64_t lifted) {
    const Square*       squares   = &board->squares[0][0];
    const int           i         = board_square_index(x, y);
    const std::uint64_t attackers = occupancy.of_side[attacker] & ~lifted;
    const std::uint64_t occupied  = board_occupied(occupancy) & ~lifted;
    const PieceKind     leaper    = board_leaper_kind();
    const PieceKind     stepper   = board_stepper_kind();
    // A pawn attacks from one row behind the square, on a file beside it.
    const int     pawn_row     = y - board_pawn_forward(attacker);
    std::uint64_t pawn_squares = 0;
    for (const int px : {x - 1, x + 1})
        if (board_on_board(px, pawn_row))
            pawn_squares |= board_square_bit(px, pawn_row);
    if (set_holds(squares, pawn_squares & attackers, KIND_PAWN) ||
        set_holds(squares, board_knight_targets[i].set & attackers, leaper) ||
        set_holds(squares, board_step_targets[i].set & attackers, stepper))
        return true;
    for (int d = 0; d < 8; ++d) {
        // Only a ray that holds a piece of the attacker's can hold a slider attacking along it.
        const std::uint64_t ray = board_ray_sets[i][d];
        if ((ray & attackers) == 0)
            continue;
        const Square& nearest = squares[board_ray_nearest(ray & occupied, d)];
        if (nearest.side == attacker && slides_along(nearest, d))
            return true;
    }
    return false;
}

int board_find_royal(const Board* board, int side, int* x, int* y) {
    const Square* squares = &board->squares[0][0];
    for (int i = 0; i < 64; ++i) {
        if (squares[i].kind == KIND_KING && squares[i].side == side) {
            *x = i >> 3;
            *y = i & 7;
            return 0;
        }
    }
    return -1;
}

namespace {

// side's royal safety on board, whose occupancy is given.
RoyalSafety safety_of_royals(const Board* board, const BoardOccupancy& occupancy, int side,
                             int royal, int other_royal) {
    RoyalSafety safety{false, false, 0, static_cast<std::int8_t>(royal),
                       static_cast<std::int8_t>(other_royal)};
    if (royal < 0)
        return safety;
    safety.has_royal         = true;
    const Square*   squares  = &board->squares[0][0];
    const int       attacker = board_other_side(static_cast<Side>(side));
    const PieceKind leaper   = board_leaper_kind();
    const RoyalRays rays     = walk_royal_rays(squares, occupancy, royal, side);
    safety.attacked =
        rays.line_attacks ||
        set_holds(squares, board_knight_targets[royal].set & occupancy.of_side[attacker], leaper);
    if (!safety.attacked)
        safety.pinned = rays.pinned;
    return safety;
}

int first_royal(const Board* board, int side) {
    int x = 0;
    int y = 0;
    return board_find_royal(board, side, &x, &y) == 0 ? board_square_index(x, y) : -1;
}

// The mover's first royal piece after its move (a generated one: none promotes to a royal
// piece), given the first before it: where it was, unless the move shifts a royal piece.
// Castling also shifts a rook, and facts that do not fit (no royal piece before, yet one
// moves) are looked up afresh. Otherwise no royal piece of the mover stands before the first
// in board order: a royal piece other than the first lands either before it (and is the first
// now) or after it (and changes nothing); the first itself, moving back in board order, is
// still the first, and moving forward is followed by the first other royal piece met up to its
// destination, if any.
int mover_royal_after(int royal, const Board* before, const Board* after, const Move& move,
                      int mover) {
    const Square& moving = before->squares[move.from_x][move.from_y];
    if (moving.kind != KIND_KING)
        return royal;
    if (board_castling_step(move.from_x, move.from_y, move.to_x, move.to_y) || royal < 0)
        return first_royal(after, mover);  // the rook's shift, or facts that do not fit
    const int from = board_square_index(move.from_x, move.from_y);
    const int to   = board_square_index(move.to_x, move.to_y);
    if (royal != from)
        return royal < to ? royal : to;
    const int passed =
        board_royal_between(&after->squares[0][0], ~std::uint64_t{0}, from, to, mover);
    return passed >= 0 ? passed : to;
}

// The other side's first royal piece after the move: where it was, unless the move took it
// (the square then holds the mover's piece, which may be royal too). A move never makes a
// royal piece of the other side, nor moves one. ROYAL_NOT_LOOKED_FOR: not known before.
int other_royal_after(int royal, const Board* after, int side) {
    if (royal == ROYAL_NOT_LOOKED_FOR)
        return first_royal(after, side);
    if (royal < 0)
        return -1;
    const Square& square = after->squares[royal >> 3][royal & 7];
    if (square.kind == KIND_KING && square.side == side)
        return royal;
    return first_royal(after, side);
}

}  // namespace

RoyalSafety board_royal_safety(const Board* board, int side) {
    const BoardOccupancy occupancy = board_occupancy(board);
    const bool           usual     = side == SIDE_WHITE || side == SIDE_BLACK;
    const int            royal =
        usual ? board_first_royal_among(&board->squares[0][0], occupancy.of_side[side], side)
                         : first_royal(board, side);
    return safety_of_royals(board, occupancy, side, royal, ROYAL_NOT_LOOKED_FOR);
}

RoyalSafety board_royal_safety_after(const RoyalSafety& mover_safety, const Board* before,
                                     const Board* after, const BoardOccupancy& occupancy,
                                     const Move& move, int mover) {
    const int next = board_other_side(static_cast<Side>(mover));
    return safety_of_royals(after, occupancy, next,
                            other_royal_after(mover_safety.other_royal, after, next),
                            mover_royal_after(mover_safety.royal, before, after, move, mover));
}

bool board_royal_attacked_after(const RoyalSafety& mover_safety, const Board* before,
                                const Board* after, const Move& move, int mover,
                                const BoardOccupancy* before_occupancy) {
    const int royal = mover_royal_after(mover_safety.royal, before, after, move, mover);
    if (royal < 0)
        return false;
    const int attacker = board_other_side(static_cast<Side>(mover));
    if (before_occupancy == nullptr)
        return board_attacked_by(after, royal >> 3, royal & 7, attacker) == 0;
    const BoardOccupancy occupancy =
        board_occupancy_after(*before_occupancy, after, board_move_squares(before, move));
    return board_attacked_by_sets(after, royal >> 3, royal & 7, attacker, occupancy, 0);
}

int board_square_attacked(const Board* board, int x, int y) {
    if (!board_on_board(x, y) || board->squares[x][y].kind == KIND_EMPTY)
        return -1;
    return board_attacked_by(board, x, y, board_other_side(board->squares[x][y].side));
}

int board_in_check(const Board* board, int side) {
    int rx = 0;
    int ry = 0;
    if (board_find_royal(board, side, &rx, &ry) != 0)
        return -1;
    king_safety_filter = 1;  // an attack question always leaves the filter on
    return board_attacked_by(board, rx, ry, board_other_side(static_cast<Side>(side)));
}

int board_has_legal_move(const Board* board, int side) {
    Board work{};
    movegen_legal(&work, board, side);
    const bool any = work.link != nullptr;
    movepool_free_list(&work);
    return any ? 0 : -1;
}
