// fuzz/fuzz_fen.cpp - the bench tool's FEN reader, and the positions it accepts.
//
// Any text, read for either variant. A refused text must leave a reason and the board
// untouched; an accepted one must give a board of designed values that survives move
// generation two plies deep, the same count through the legal list as through perft.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_env.h"
#include "rules/board.h"
#include "rules/fen.h"
#include "rules/movegen.h"
#include "rules/movepool.h"
#include "tools/perft.h"

namespace {

// Counts the legal replies to every legal move, making each move on a copy.
std::uint64_t two_plies(const Board& board, int side) {
    Board work{};
    movegen_legal(&work, &board, side);
    std::uint64_t leaves = 0;
    for (const MoveSlot* m = work.link; m != nullptr; m = m->next) {
        Board child{};
        board_copy_position(&child, &board);
        board_make_slot_move(&child, m);
        fuzz_check_board(&child, "a legal move made a board of undesigned values");
        Board replies{};
        movegen_legal(&replies, &child, board_other_side(static_cast<Side>(side)));
        for (const MoveSlot* r = replies.link; r != nullptr; r = r->next)
            ++leaves;
        movepool_free_list(&replies);
    }
    movepool_free_list(&work);
    return leaves;
}

// The reason quotes the field it refuses: a piece of the text, never anything else.
void check_reason(const char* error, const std::string& text) {
    const char* open  = std::strchr(error, '\'');
    const char* close = std::strrchr(error, '\'');
    if (open == nullptr || close == open)
        fuzz_fail("a refused FEN's reason quotes no field");
    const std::string quoted(open + 1, close);
    if (text.find(quoted) == std::string::npos)
        fuzz_fail("a refused FEN's reason quotes something that is not in the text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_env_init();
    if (size == 0)
        return 0;
    const int         variant = (data[0] & 1) != 0 ? VARIANT_KNIGHTMATE : VARIANT_NORMAL;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);  // up to a NUL

    Board board{};
    board.ep_x = 5;  // a mark the reader must leave alone when it refuses the text
    int  side  = 0;
    char error[FEN_ERROR_MAX];
    std::memset(error, 'x', sizeof error);
    if (fen_read(text.c_str(), variant, &board, &side, error) != 0) {
        if (std::memchr(error, '\0', sizeof error) == nullptr || error[0] == '\0')
            fuzz_fail("a refused FEN without a terminated reason");
        if (board.ep_x != 5 || side != 0)
            fuzz_fail("a refused FEN changed the board or the side");
        check_reason(error, text);
        return 0;
    }
    if (side != SIDE_WHITE && side != SIDE_BLACK)
        fuzz_fail("an accepted FEN without a side to move");
    fuzz_check_board(&board, "an accepted FEN gave a board of undesigned values");
    if (board.ep_active == 1) {
        const Square& pawn = board.squares[board.ep_x][board.ep_y];
        if (pawn.kind != KIND_PAWN || pawn.side == side)
            fuzz_fail("an en-passant marker on something else than the pawn that double-stepped");
    }
    game_variant = variant;
    if (two_plies(board, side) != perft_count(&board, side, 2))
        fuzz_fail("two plies of legal moves differ from perft's count");
    fuzz_check_pool_free("a move pool slot was not given back");
    return 0;
}
