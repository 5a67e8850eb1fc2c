// rules/board.h - the board record, piece codes, making moves and attack tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

struct MoveSlot;  // rules/movepool.h

// A move's fields as the generator writes them, in a pool slot or in a move list.
struct Move {
    std::int8_t from_x;
    std::int8_t from_y;
    std::int8_t to_x;
    std::int8_t to_y;
    std::int8_t promotion;    // kind a promoting pawn becomes, else 0
    std::int8_t double_step;  // 1 for a pawn's two-square advance

    bool operator==(const Move&) const = default;
};

using Side      = std::uint8_t;  // 0 none, 1 white, 2 black
using PieceKind = std::uint8_t;  // 4, 6 and 8 never occur

inline constexpr Side SIDE_NONE  = 0;
inline constexpr Side SIDE_WHITE = 1;
inline constexpr Side SIDE_BLACK = 2;

inline constexpr PieceKind KIND_EMPTY  = 0;
inline constexpr PieceKind KIND_QUEEN  = 1;
inline constexpr PieceKind KIND_KING   = 2;  // the royal piece in both variants
inline constexpr PieceKind KIND_ROOK   = 3;
inline constexpr PieceKind KIND_BISHOP = 5;
inline constexpr PieceKind KIND_KNIGHT = 7;  // steps like a king in Knightmate
inline constexpr PieceKind KIND_PAWN   = 9;

inline constexpr int VARIANT_NORMAL     = 1;
inline constexpr int VARIANT_KNIGHTMATE = 2;

struct Square {
    Side         side;
    PieceKind    kind;   // a square is empty when kind is 0
    std::uint8_t spare;  // always 0; moves with the piece
};

struct Board {
    Square       squares[8][8];  // [x][y]: x file (0 = a), y row (0 = rank 8); board order
    std::uint8_t black_queenside_lost;
    std::uint8_t black_kingside_lost;
    std::uint8_t white_queenside_lost;
    std::uint8_t white_kingside_lost;
    std::int8_t  ep_x;  // the pawn that has just double-stepped
    std::int8_t  ep_y;
    std::uint8_t ep_active;
    // Everything above is the position part and is copied as one block.
    MoveSlot* link;  // work record: head of the move list; history: next older entry
};

static_assert(sizeof(Square) == 3);
static_assert(std::is_trivially_copyable_v<Board>);
inline constexpr std::size_t BOARD_POSITION_BYTES = offsetof(Board, link);

extern int game_variant;  // 1 normal chess, 2 Knightmate; set by game control

// The kind that jumps like a knight and the kind that steps like a king: the knight and the king
// in normal chess, swapped in Knightmate, where the royal piece jumps.
inline PieceKind board_leaper_kind() {
    return game_variant == VARIANT_KNIGHTMATE ? KIND_KING : KIND_KNIGHT;
}
inline PieceKind board_stepper_kind() {
    return game_variant == VARIANT_KNIGHTMATE ? KIND_KNIGHT : KIND_KING;
}

// The way a side's pawns go along a file: White's toward row 0, any other side's toward row 7. A
// pawn takes one step that way onto a file beside its own.
constexpr int board_pawn_forward(int side) {
    return side == SIDE_WHITE ? -1 : +1;
}

// The other side of a side: 2 for 1, 1 for anything else.
constexpr Side board_other_side(Side side) {
    return side == SIDE_WHITE ? SIDE_BLACK : SIDE_WHITE;
}

// Whether (x, y) is a square of the board.
constexpr bool board_on_board(int x, int y) {
    return x >= 0 && x <= 7 && y >= 0 && y <= 7;
}

// The bit of square (x, y) in a 64-bit set of squares, in board order.
constexpr std::uint64_t board_square_bit(int x, int y) {
    return std::uint64_t{1} << (x * 8 + y);
}

// The index of square (x, y) in board order, the bit number of board_square_bit.
constexpr int board_square_index(int x, int y) {
    return x * 8 + y;
}

// A royal piece's move from the e-file two files along its row: castling, which shifts the
// rook on that side's corner over it.
constexpr bool board_castling_step(int fx, int fy, int tx, int ty) {
    return fx == 4 && fy == ty && (tx == 6 || tx == 2);
}

// En passant: the pawn that has just double-stepped (marked by ep_x, ep_y while ep_active is 1)
// may be taken, for one reply only, by a pawn beside it on its row, which moves onto its file
// one row ahead, as if the marked pawn had stepped once. The four below state the rule for
// every other function.
// Whether (x, y) holds the marked pawn: a pawn moving from row y onto file x takes it.
constexpr bool board_marked_pawn_at(const Board* board, int x, int y) {
    return board->ep_active == 1 && board->ep_x == x && board->ep_y == y;
}
// Whether (x, y) is beside the marked pawn on its row: a pawn there may take it.
constexpr bool board_beside_marked_pawn(const Board* board, int x, int y) {
    return board->ep_active == 1 && board->ep_y == y &&
           (board->ep_x == x - 1 || board->ep_x == x + 1);
}
// The same squares as a set of board_square_bit; none without a marked pawn. A file to either
// side is 8 bit places away, and a square off the board is shifted out of the set.
constexpr std::uint64_t board_en_passant_takers(const Board* board) {
    if (board->ep_active != 1)
        return 0;
    const std::uint64_t marked = board_square_bit(board->ep_x, board->ep_y);
    return marked << 8 | marked >> 8;
}
// Whether side's pawns beside the marked pawn may take it: it is another side's, and the square
// behind it, where the taker lands, is on the board and holds none of side's pieces.
constexpr bool board_en_passant_open(const Board* board, int side) {
    const int behind = board->ep_y + board_pawn_forward(side);
    if (board->ep_active != 1 || behind < 0 || behind > 7)
        return false;
    const Square& marked = board->squares[board->ep_x][board->ep_y];
    const Square& target = board->squares[board->ep_x][behind];
    return marked.kind != KIND_EMPTY && marked.side != side &&
           (target.kind == KIND_EMPTY || target.side != side);
}

// Copies the position part of src over dst; dst->link keeps its value.
void board_copy_position(Board* dst, const Board* src);

// The squares holding pieces, as sets of board_square_bit: White's, Black's, and [0] those of
// any other side.
struct BoardOccupancy {
    std::uint64_t of_side[3];
};
[[nodiscard]] BoardOccupancy board_occupancy(const Board* board);
// The occupancy of after, a board that differs from one whose occupancy is given at most on
// the squares of changed.
[[nodiscard]] BoardOccupancy board_occupancy_after(const BoardOccupancy& before, const Board* after,
                                                   std::uint64_t changed);
// Every square of the occupancy.
[[nodiscard]] constexpr std::uint64_t board_occupied(const BoardOccupancy& occupancy) {
    return occupancy.of_side[0] | occupancy.of_side[SIDE_WHITE] | occupancy.of_side[SIDE_BLACK];
}

// 0 if (x, y) is on the board and empty; -1 otherwise.
[[nodiscard]] int board_square_free(const Board* board, int x, int y);
// 0 if (x, y) is on the board and holds a piece of another side than side; -1 otherwise.
[[nodiscard]] int board_square_enemy(const Board* board, int side, int x, int y);
// 0 if (x, y) is on the board and empty or held by another side; -1 otherwise.
[[nodiscard]] int board_square_enterable(const Board* board, int side, int x, int y);

// Writes kind and side (spare unchanged); clears an en-passant marker naming the square.
void board_put_piece(Board* board, int x, int y, int kind, int side);
// Sets all three bytes of the square to 0.
void board_clear_square(Board* board, int x, int y);
// Copies the square (fx, fy) over (tx, ty) and empties (fx, fy).
void board_shift_piece(Board* board, int fx, int fy, int tx, int ty);
// Empties the position part, then sets up the start array (the same in both variants).
void board_setup_start(Board* board, int variant);

// Plays a move in place: captures, castling's rook, en passant, castling bytes, marker,
// promotion. Ignores a move from an empty square or with a coordinate off the board.
void board_make_move(Board* board, int fx, int fy, int tx, int ty, int promotion, int double_step);
// Plays the move held in a slot, or in a move list.
void board_make_slot_move(Board* board, const MoveSlot* slot);
void board_make_listed_move(Board* board, const Move& move);
// The squares (a set of board_square_bit) that playing the move on board may change.
[[nodiscard]] std::uint64_t board_move_squares(const Board* board, const Move& move);

// 0 if the piece on (x, y) is attacked by the other side; -1 if not, off the board or empty.
[[nodiscard]] int board_square_attacked(const Board* board, int x, int y);
// 0 if side's royal piece (the first in board order) is attacked; -1 if not, or none.
[[nodiscard]] int board_in_check(const Board* board, int side);
// 0 if side has at least one legal move; -1 if it has none.
[[nodiscard]] int board_has_legal_move(const Board* board, int side);

// 0 if a piece of attacker could take on (x, y), a square on the board, by the movement rules
// of the current variant (the same answer as asking each attacker's moves, computed from rays
// and jump targets).
[[nodiscard]] int board_attacked_by(const Board* board, int x, int y, int attacker);
// Whether a piece of attacker could take on (x, y), answered from the board's occupancy with the
// squares of lifted taken as empty (a royal piece lifted from its square, say): true exactly
// when board_attacked_by on the board with those squares cleared answers 0.
[[nodiscard]] bool board_attacked_by_sets(const Board* board, int x, int y, int attacker,
                                          const BoardOccupancy& occupancy, std::uint64_t lifted);
// 0 and the square of side's first royal piece in board order; -1 if it has none.
[[nodiscard]] int board_find_royal(const Board* board, int side, int* x, int* y);
