// protocol/uci_info.cpp - the thinking lines of a UCI session: "info depth D score cp S|mate N
// nodes N nps N time T pv ...", every move of the line checked and written in UCI's form.
#include <cstdio>
#include <cstring>

#include "frontend/output.h"
#include "protocol/clock_any.h"
#include "protocol/game.h"
#include "protocol/uci.h"
#include "rules/board.h"
#include "rules/move.h"
#include "search/search.h"
#include "search/thinking.h"

namespace {

std::string last_best_move;

// A move text of the search's line without its mark ('#' mates, '=' stalemates).
std::string without_mark(std::string text, char* mark) {
    *mark = '\0';
    if (!text.empty() && (text.back() == '#' || text.back() == '=')) {
        *mark = text.back();
        text.pop_back();
    }
    return text;
}

// The line as UCI writes it: moves checked one by one from the game's position (castling as
// the royal piece's two squares), up to the first that is not a legal move there (the line may
// be cut inside a move). *mating_ply is the ply of a mating move, 0 when there is none.
std::string uci_line(const char* pv, int* mating_ply) {
    Board board{};
    board_copy_position(&board, &game_board);
    int         side = side_to_move;
    std::string line;
    int         ply = 0;
    *mating_ply     = 0;
    for (const std::string& word : uci_words(pv)) {
        char              mark = '\0';
        const std::string text = without_mark(word, &mark);
        int               fx = 0, fy = 0, tx = 0, ty = 0, promotion = 0;
        if (move_parse(text.c_str(), side, &fx, &fy, &tx, &ty, &promotion) != 0)
            break;
        const int check = move_check_user(&board, side, fx, fy, tx, ty, promotion);
        if (check != MOVE_LEGAL && check != MOVE_LEGAL_DOUBLE_STEP)
            break;
        board_make_move(&board, fx, fy, tx, ty, promotion, check == MOVE_LEGAL_DOUBLE_STEP ? 1 : 0);
        if (!line.empty())
            line += ' ';
        line += move_text(KIND_EMPTY, fx, fy, tx, ty, promotion);
        ++ply;
        if (mark == '#')
            *mating_ply = ply;
        side = board_other_side(static_cast<Side>(side));
    }
    return line;
}

// "cp S" or "mate N" from the side to move: mate in N moves when it mates (N negative when it
// is mated), counted on the line, or on the depth when the line was cut before the mate.
std::string score_text(float score, int depth, int mating_ply) {
    char text[32];
    if (score >= SCORE_MATES) {
        const int plies = mating_ply > 0 ? mating_ply : depth;
        std::snprintf(text, sizeof text, "mate %d", (plies + 1) / 2);
    } else if (score <= SCORE_MATED) {
        const int plies = mating_ply > 0 ? mating_ply : depth;
        std::snprintf(text, sizeof text, "mate -%d", plies / 2 > 0 ? plies / 2 : 1);
    } else {
        std::snprintf(text, sizeof text, "cp %d", thinking_centipawns(score));
    }
    return text;
}

}  // namespace

void uci_send_info(int depth, float score, const char* pv) {
    int               mating_ply = 0;
    const std::string line       = uci_line(pv, &mating_ply);
    const long long   ms         = clock_any_elapsed_ms();
    const long long   nodes      = clock_any_nodes_done();
    const long long   nps        = nodes * 1000 / (ms > 0 ? ms : 1);
    std::printf("info depth %d score %s nodes %lld nps %lld time %lld%s%s\n", depth,
                score_text(score, depth, mating_ply).c_str(), nodes, nps, ms,
                line.empty() ? "" : " pv ", line.c_str());
    std::fflush(stdout);
    last_best_move = line.substr(0, line.find(' '));
}

const std::string& uci_last_best_move() {
    return last_best_move;
}

void uci_info_clear() {
    last_best_move.clear();
}
