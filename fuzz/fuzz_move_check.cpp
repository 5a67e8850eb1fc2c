// fuzz/fuzz_move_check.cpp - the move reader and the check of received moves.
//
// A position of either variant, either reached by fuzz-chosen legal moves from the start
// array or built square by square from fuzz bytes (edit mode can leave any such position),
// then move texts read and checked against it. The check must agree with the legal move
// list, and the text of every legal move must read back as the same move.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "fuzz_env.h"
#include "rules/board.h"
#include "rules/move.h"
#include "rules/movegen.h"
#include "rules/movepool.h"

namespace {

constexpr int PLIES_MAX = 40;
constexpr int TEXTS_MAX = 8;

struct Position {
    Board board;
    int   side;
};

// The n-th move of the list (counted from the front, wrapping), or null for an empty list.
const MoveSlot* nth_move(const Board& work, unsigned n) {
    unsigned count = 0;
    for (const MoveSlot* m = work.link; m != nullptr; m = m->next)
        ++count;
    if (count == 0)
        return nullptr;
    const MoveSlot* m = work.link;
    for (unsigned i = n % count; i > 0; --i)
        m = m->next;
    return m;
}

Position position_from_play(FuzzedDataProvider* fdp) {
    Position p{Board{}, SIDE_WHITE};
    board_setup_start(&p.board, game_variant);
    const int plies = fdp->ConsumeIntegralInRange<int>(0, PLIES_MAX);
    for (int i = 0; i < plies; ++i) {
        Board work{};
        movegen_legal(&work, &p.board, p.side);
        const MoveSlot* m = nth_move(work, fdp->ConsumeIntegral<std::uint8_t>());
        if (m != nullptr)
            board_make_slot_move(&p.board, m);
        movepool_free_list(&work);
        if (m == nullptr)
            break;
        p.side = board_other_side(static_cast<Side>(p.side));
    }
    return p;
}

Position position_from_bytes(FuzzedDataProvider* fdp) {
    std::uint8_t bytes[67] = {};
    fdp->ConsumeData(bytes, sizeof bytes);
    Position p{Board{}, fdp->ConsumeBool() ? SIDE_BLACK : SIDE_WHITE};
    fuzz_board_from_bytes(&p.board, bytes);
    return p;
}

bool same_move(const Move& m, int fx, int fy, int tx, int ty, int promotion) {
    return m.from_x == fx && m.from_y == fy && m.to_x == tx && m.to_y == ty &&
           m.promotion == promotion;
}

// The move's entry in the side's legal list: 0 legal, 6 legal double step, 3 absent.
int listed_result(const Board& legal, int fx, int fy, int tx, int ty, int promotion) {
    for (const MoveSlot* m = legal.link; m != nullptr; m = m->next)
        if (same_move(m->move, fx, fy, tx, ty, promotion))
            return m->move.double_step == 1 ? MOVE_LEGAL_DOUBLE_STEP : MOVE_LEGAL;
    return MOVE_NOT_LEGAL;
}

void check_text(const Position& p, const Board& legal, const std::string& text) {
    int fx = -1, fy = -1, tx = -1, ty = -1, promotion = -1;
    if (move_parse(text.c_str(), p.side, &fx, &fy, &tx, &ty, &promotion) != 0)
        return;
    if (fx < 0 || fx > 7 || fy < 0 || fy > 7 || tx < 0 || tx > 7 || ty < 0 || ty > 7)
        fuzz_fail("move_parse accepted a square off the board");
    const int found = move_find(&p.board, p.side, fx, fy, tx, ty, promotion);
    const int check = move_check_user(&p.board, p.side, fx, fy, tx, ty, promotion);
    if (found != MOVE_LEGAL && found != MOVE_LEGAL_DOUBLE_STEP && found != MOVE_NOT_LEGAL)
        fuzz_fail("move_find gave a result outside 0, 6 and 3");
    if (check != found && check != MOVE_LEAVES_CHECK)
        fuzz_fail("move_check_user disagrees with move_find");
    if (found != listed_result(legal, fx, fy, tx, ty, promotion))
        fuzz_fail("move_find disagrees with the side's legal move list");
    if (check == MOVE_LEAVES_CHECK)
        fuzz_fail("a listed legal move leaves the royal piece attacked");
}

// The legal list is the full list with exactly the moves dropped that leave the mover's
// royal piece attacked when tried on a copy, in the same order: the filter's shortcuts
// (pinned pieces, a royal piece not attacked) must never change which moves pass.
void check_filter(const Position& p, const Board& legal) {
    Board all{};
    movegen_all(&all, &p.board, p.side);
    const MoveSlot* l = legal.link;
    for (const MoveSlot* m = all.link; m != nullptr; m = m->next) {
        Board copy{};
        board_copy_position(&copy, &p.board);
        board_make_slot_move(&copy, m);
        if (board_in_check(&copy, p.side) == 0)
            continue;
        if (l == nullptr || l->move != m->move)
            fuzz_fail("the legal list differs from the full list tried move by move");
        l = l->next;
    }
    if (l != nullptr)
        fuzz_fail("the legal list holds a move the full list lacks");
    movepool_free_list(&all);
}

// Every legal move's text reads back as the same move, which the check accepts.
void check_round_trip(const Position& p, const Board& legal) {
    for (const MoveSlot* slot = legal.link; slot != nullptr; slot = slot->next) {
        const Move&       m = slot->move;
        const std::string text =
            move_text(KIND_EMPTY, m.from_x, m.from_y, m.to_x, m.to_y, m.promotion);
        int fx = -1, fy = -1, tx = -1, ty = -1, promotion = -1;
        if (move_parse(text.c_str(), p.side, &fx, &fy, &tx, &ty, &promotion) != 0 ||
            !same_move(m, fx, fy, tx, ty, promotion))
            fuzz_fail("a legal move's text does not read back as the move");
        const int expected = m.double_step == 1 ? MOVE_LEGAL_DOUBLE_STEP : MOVE_LEGAL;
        if (move_check_user(&p.board, p.side, fx, fy, tx, ty, promotion) != expected)
            fuzz_fail("the check refuses a move of the legal list");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_env_init();
    FuzzedDataProvider fdp(data, size);
    const std::uint8_t mode = fdp.ConsumeIntegral<std::uint8_t>();
    game_variant            = (mode & 1) != 0 ? VARIANT_KNIGHTMATE : VARIANT_NORMAL;
    const Position p = (mode & 2) != 0 ? position_from_bytes(&fdp) : position_from_play(&fdp);

    Board legal{};
    movegen_legal(&legal, &p.board, p.side);
    check_filter(p, legal);
    check_round_trip(p, legal);
    for (int i = 0; i < TEXTS_MAX && fdp.remaining_bytes() > 0; ++i)
        check_text(p, legal, fdp.ConsumeRandomLengthString(8));
    movepool_free_list(&legal);
    fuzz_check_pool_free("a move pool slot was not given back");
    return 0;
}
