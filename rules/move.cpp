// rules/move.cpp - coordinate move texts and the check of moves received from the front end.
#include "rules/move.h"

#include <cstring>

#include "frontend/str.h"
#include "rules/board.h"
#include "rules/movegen.h"
#include "rules/movepool.h"

namespace {

// A coordinate text with a promotion letter also takes five characters, so either form just fits.
char move_text_buf[6];  // "O-O-O" and its terminator

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool in_range(int v) {
    return v >= 0 && v <= 7;
}

// Front ends call Knightmate's king-stepping piece "m", for the knight whose place it takes.
bool knightmate_letters() {
    return game_variant == VARIANT_KNIGHTMATE;
}

// The kind a promotion letter stands for (a pawn never); -1 for any other character.
int promotion_kind(char letter) {
    const int kind = move_letter_kind(letter);
    return kind == KIND_PAWN ? -1 : kind;
}

// Any other kind, 0 for no promotion included, gives the terminator, which move_text stores as the
// end of a four-character text.
char promotion_letter(int kind) {
    switch (kind) {
    case KIND_QUEEN:
        return 'q';
    case KIND_ROOK:
        return 'r';
    case KIND_BISHOP:
        return 'b';
    case KIND_KNIGHT:
        return knightmate_letters() ? 'm' : 'n';
    default:
        return '\0';
    }
}

}  // namespace

// Both variants share KIND_KNIGHT; only the letter differs here, and the generator picks jumps or
// steps by the variant.
int move_diagram_letter_kind(char letter, int variant) {
    switch (letter) {
    case 'k':
        return KIND_KING;
    case 'q':
        return KIND_QUEEN;
    case 'r':
        return KIND_ROOK;
    case 'b':
        return KIND_BISHOP;
    case 'n':
        return variant == VARIANT_KNIGHTMATE ? -1 : KIND_KNIGHT;
    case 'm':
        return variant == VARIANT_KNIGHTMATE ? KIND_KNIGHT : -1;
    case 'p':
        return KIND_PAWN;
    default:
        return -1;
    }
}

int move_letter_kind(char letter) {
    // Front ends may still write Knightmate's king-stepping piece as the knight it replaces.
    if (letter == 'n')
        return KIND_KNIGHT;
    return move_diagram_letter_kind(letter, game_variant);
}

// Reads the form only; whether the move can be played is left to move_find. The side matters just
// for castling, which names no row. On failure the four coordinates stay untouched, but promotion
// may already be overwritten.
int move_parse(const char* text, int side, int* fx, int* fy, int* tx, int* ty, int* promotion) {
    const bool short_castle = str_equals_nocase(text, "O-O") == 0;
    if (short_castle || str_equals_nocase(text, "O-O-O") == 0) {
        const int row = side == SIDE_WHITE ? 7 : 0;
        *fx           = 4;
        *fy           = row;
        *tx           = short_castle ? 6 : 2;
        *ty           = row;
        *promotion    = 0;
        return 0;
    }
    const std::size_t length = std::strlen(text);
    if (length != 4 && length != 5)
        return -1;
    *promotion = 0;
    if (length == 5) {
        // A king's letter passes here, but move_find then refuses it, as the generator promotes
        // only to rook, bishop, queen and knight.
        const int kind = promotion_kind(text[4]);
        if (kind < 0)
            return -1;
        *promotion = kind;
    }
    const int from_x = lower(text[0]) - 'a';
    // Row 0 is rank 8, so "e2e4" reads as (4, 6) to (4, 4).
    const int from_y = '8' - text[1];
    const int to_x   = lower(text[2]) - 'a';
    const int to_y   = '8' - text[3];
    if (!in_range(from_x) || !in_range(from_y) || !in_range(to_x) || !in_range(to_y))
        return -1;
    *fx = from_x;
    *fy = from_y;
    *tx = to_x;
    *ty = to_y;
    return 0;
}

int move_find(const Board* board, int side, int fx, int fy, int tx, int ty, int promotion) {
    if (!in_range(fx) || !in_range(fy) || !in_range(tx) || !in_range(ty))
        return MOVE_NOT_LEGAL;
    const Square& piece = board->squares[fx][fy];
    if (piece.kind == KIND_EMPTY || piece.side != side)
        return MOVE_NOT_LEGAL;
    if (promotion != 0 && piece.kind != KIND_PAWN)
        return MOVE_NOT_LEGAL;

    // Generated slots are chained in front of work.link, so the record starts zeroed, with an
    // empty list.
    Board work{};
    movegen_piece(&work, board, fx, fy);
    int result = MOVE_NOT_LEGAL;
    // A pawn reaching the last row is listed only with nonzero promotions, so "e7e8" without a
    // letter matches nothing and is not legal.
    for (const MoveSlot* slot = work.link; slot != nullptr; slot = slot->next) {
        const Move& m = slot->move;
        if (m.from_x == fx && m.from_y == fy && m.to_x == tx && m.to_y == ty &&
            m.promotion == promotion) {
            // The distinct result tells the caller to pass double_step 1 to board_make_move, which
            // sets the en-passant marker only then.
            result = m.double_step == 1 ? MOVE_LEGAL_DOUBLE_STEP : MOVE_LEGAL;
            break;
        }
    }
    // The slots come from the move pool, so the loop breaks rather than returns, and they are
    // given back whether or not a match was found.
    movepool_free_list(&work);
    return result;
}

int move_check_user(const Board* board, int side, int fx, int fy, int tx, int ty, int promotion) {
    const int found = move_find(board, side, fx, fy, tx, ty, promotion);
    if (found != MOVE_LEGAL && found != MOVE_LEGAL_DOUBLE_STEP)
        return found;
    // A second line of defence: the list already lacks moves that leave the royal piece attacked.
    Board copy;
    // When king_safety_filter is not 1 the list is unfiltered, and this trial is what finds an
    // exposed royal piece. It runs on a copy, leaving the caller's position unchanged.
    board_copy_position(&copy, board);
    board_make_move(&copy, fx, fy, tx, ty, promotion, found == MOVE_LEGAL_DOUBLE_STEP ? 1 : 0);
    // board_in_check answers 0 when the royal piece is attacked.
    return board_in_check(&copy, side) == 0 ? MOVE_LEAVES_CHECK : found;
}

// Squares are not checked here and must lie in 0 to 7 to give valid text.
const char* move_text(int kind, int fx, int fy, int tx, int ty, int promotion) {
    if (kind == KIND_KING && board_castling_step(fx, fy, tx, ty)) {
        std::strcpy(move_text_buf, tx == 6 ? "O-O" : "O-O-O");
        return move_text_buf;
    }
    move_text_buf[0] = static_cast<char>('a' + fx);
    move_text_buf[1] = static_cast<char>('8' - fy);
    move_text_buf[2] = static_cast<char>('a' + tx);
    move_text_buf[3] = static_cast<char>('8' - ty);
    move_text_buf[4] = promotion_letter(promotion);
    move_text_buf[5] = '\0';
    return move_text_buf;
}

// On the position after the move the from-square would be empty, and castling would come out as
// "e1g1" instead of "O-O".
const char* move_text_listed(const Board* board, const Move& m) {
    return move_text(board->squares[m.from_x][m.from_y].kind, m.from_x, m.from_y, m.to_x, m.to_y,
                     m.promotion);
}
