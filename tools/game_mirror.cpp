// tools/game_mirror.cpp - a front end's copy of a game, kept with the rules library.
#include "tools/game_mirror.h"

#include "rules/fen.h"
#include "rules/move.h"
#include "rules/movegen.h"
#include "rules/movepool.h"

// Besides filling the mirror, this leaves the global game_variant set; the later functions set it
// again from their own mirror, so mirrors of different variants can take turns.
GameMirror mirror_start(int variant) {
    GameMirror mirror;
    mirror.variant = variant;
    game_variant   = variant;
    char        error[FEN_ERROR_MAX];
    const char* fen = variant == VARIANT_KNIGHTMATE ? FEN_KNIGHTMATE_START : FEN_START;
    if (fen_read(fen, variant, &mirror.board, &mirror.side, error) != 0)
        mirror.side = SIDE_WHITE;  // the built-in start positions always read
    return mirror;
}

int mirror_play(GameMirror* mirror, const std::string& text) {
    game_variant = mirror->variant;
    int fx, fy, tx, ty, promotion;
    // The side is needed because castling text such as "O-O" names no squares.
    if (move_parse(text.c_str(), mirror->side, &fx, &fy, &tx, &ty, &promotion) != 0)
        return -1;
    const int check = move_check_user(&mirror->board, mirror->side, fx, fy, tx, ty, promotion);
    if (check != MOVE_LEGAL && check != MOVE_LEGAL_DOUBLE_STEP)
        return -1;
    // Both rejections return before this call, so -1 leaves the position untouched. The last
    // argument is 1 just for a double step such as e2e4.
    board_make_move(&mirror->board, fx, fy, tx, ty, promotion,
                    check == MOVE_LEGAL_DOUBLE_STEP ? 1 : 0);
    mirror->side = board_other_side(static_cast<Side>(mirror->side));
    return 0;
}

std::vector<std::string> mirror_moves(const GameMirror& mirror) {
    game_variant = mirror.variant;
    Board work{};
    // work only heads the resulting list; the position is read from mirror.board.
    movegen_legal(&work, &mirror.board, mirror.side);
    std::vector<std::string> texts;
    for (const MoveSlot* slot = work.link; slot != nullptr; slot = slot->next) {
        const Move& m = slot->move;
        texts.emplace_back(move_text(KIND_EMPTY, m.from_x, m.from_y, m.to_x, m.to_y, m.promotion));
    }
    // The slots go back to the pool once their texts are built; otherwise each call would use up
    // more of it.
    movepool_free_list(&work);
    return texts;
}

int mirror_in_check(const GameMirror& mirror) {
    game_variant = mirror.variant;
    return board_in_check(&mirror.board, mirror.side);
}

std::string mirror_result_after_engine_move(const GameMirror& mirror) {
    // Nonzero means not in check. That no legal move remains is the caller's to establish; it is
    // not tested here.
    if (mirror_in_check(mirror) != 0)
        return "1/2-1/2 {Stalemate}";
    // The side to move is mated: the engine, the other side, has won.
    return mirror.side == SIDE_BLACK ? "1-0 {White mates}" : "0-1 {Black mates}";
}
