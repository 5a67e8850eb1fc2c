// rules/fen.cpp - Forsyth-Edwards notation reader.
#include "rules/fen.h"

#include <cstdio>
#include <cstring>

#include "rules/board.h"
#include "rules/move.h"

namespace {

// Splits off the next blank-separated field of *text into field, cut to what fits (no field
// is that long, so a cut one is refused by its reader and quoted as far as it fits); false,
// with field empty, when none is left.
bool next_field(const char** text, char (&field)[100]) {
    const char* s = *text;
    while (*s == ' ' || *s == '\t')
        ++s;
    std::size_t n = 0;
    while (s[n] != '\0' && s[n] != ' ' && s[n] != '\t')
        ++n;
    const std::size_t kept = n < sizeof field ? n : sizeof field - 1;
    std::memcpy(field, s, kept);
    field[kept] = '\0';
    *text       = s + n;
    return n > 0;
}

int fail(char (&error)[FEN_ERROR_MAX], const char* what, const char* detail) {
    std::snprintf(error, sizeof error, "%s: '%.60s'", what, detail);
    return -1;
}

bool read_placement(const char* placement, int variant, Board* board) {
    int x = 0;
    int y = 0;
    for (const char* c = placement; *c != '\0'; ++c) {
        if (*c == '/') {
            if (x != 8 || y == 7)
                return false;
            x = 0;
            ++y;
        } else if (*c >= '1' && *c <= '8') {
            x += *c - '0';
            if (x > 8)
                return false;
        } else {
            const bool white = *c >= 'A' && *c <= 'Z';
            const int  kind =
                move_diagram_letter_kind(white ? static_cast<char>(*c - 'A' + 'a') : *c, variant);
            if (kind < 0 || x > 7)
                return false;
            board->squares[x][y] =
                Square{white ? SIDE_WHITE : SIDE_BLACK, static_cast<PieceKind>(kind), 0};
            ++x;
        }
    }
    return x == 8 && y == 7;
}

bool read_castling(const char* field, Board* board) {
    board->white_kingside_lost = board->white_queenside_lost = 1;
    board->black_kingside_lost = board->black_queenside_lost = 1;
    if (std::strcmp(field, "-") == 0)
        return true;
    for (const char* c = field; *c != '\0'; ++c) {
        switch (*c) {
        case 'K':
            board->white_kingside_lost = 0;
            break;
        case 'Q':
            board->white_queenside_lost = 0;
            break;
        case 'k':
            board->black_kingside_lost = 0;
            break;
        case 'q':
            board->black_queenside_lost = 0;
            break;
        default:
            return false;
        }
    }
    return true;
}

// The target square is the one passed over; the marker names the pawn beyond it. A square
// that cannot be such a target (on another row than the side to move takes on, occupied, or
// with no opponent's pawn beyond it) is read as "-", as engines commonly read it: a marker
// there would let a pawn step diagonally without taking, or take two pieces at once. Only text
// that names no square is refused.
bool read_en_passant(const char* field, int side, Board* board) {
    if (std::strcmp(field, "-") == 0)
        return true;
    if (std::strlen(field) != 2 || field[0] < 'a' || field[0] > 'h' || field[1] < '1' ||
        field[1] > '8')
        return false;
    const int     x      = field[0] - 'a';
    const int     y      = side == SIDE_WHITE ? 3 : 4;
    const Square& target = board->squares[x][side == SIDE_WHITE ? 2 : 5];
    const Square& passed = board->squares[x][y];
    if (field[1] != (side == SIDE_WHITE ? '6' : '3') || target.kind != KIND_EMPTY ||
        passed.kind != KIND_PAWN || passed.side == side)
        return true;
    board->ep_x      = static_cast<std::int8_t>(x);
    board->ep_y      = static_cast<std::int8_t>(y);
    board->ep_active = 1;
    return true;
}

}  // namespace

int fen_read(const char* text, int variant, Board* board, int* side, char (&error)[FEN_ERROR_MAX]) {
    Board result{};
    char  field[100];
    if (!next_field(&text, field) || !read_placement(field, variant, &result))
        return fail(error, "bad piece placement", field);
    if (!next_field(&text, field) || (std::strcmp(field, "w") != 0 && std::strcmp(field, "b") != 0))
        return fail(error, "bad side to move", field);
    const int to_move = field[0] == 'w' ? SIDE_WHITE : SIDE_BLACK;
    if (next_field(&text, field) && !read_castling(field, &result))
        return fail(error, "bad castling field", field);
    if (next_field(&text, field) && !read_en_passant(field, to_move, &result))
        return fail(error, "bad en-passant field", field);

    board_copy_position(board, &result);
    *side = to_move;
    return 0;
}
