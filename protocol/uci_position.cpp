// protocol/uci_position.cpp - "position startpos|fen FEN [moves ...]" of a UCI session. A
// position that continues the last one (the same start, its moves and more) goes on with the
// same game, so the game's depth schedule goes on too; any other starts a new game.
#include <algorithm>
#include <cstddef>

#include "protocol/game.h"
#include "protocol/uci.h"
#include "rules/board.h"
#include "rules/fen.h"

namespace {

// The last position set: its start ("startpos" or the FEN) and the moves accepted after it.
struct UciPosition {
    bool                     known   = false;
    int                      variant = 0;
    std::string              start;
    std::vector<std::string> moves;
};

UciPosition last_position;

// Reads the start of the position into board and *side: the words from *at on, up to "moves".
// false, with the reason sent, when it cannot be read.
bool read_start(const std::vector<std::string>& words, std::size_t* at, std::string* start,
                Board* board, int* side) {
    if (words.size() > 1 && words[1] == "startpos") {
        *at    = 2;
        *start = "startpos";
        board_setup_start(board, uci_variant);
        *side = SIDE_WHITE;
        return true;
    }
    if (words.size() < 2 || words[1] != "fen") {
        uci_send_string("position wants startpos or fen: position unchanged");
        return false;
    }
    std::size_t i = 2;
    for (; i < words.size() && words[i] != "moves"; ++i) {
        if (!start->empty())
            *start += ' ';
        *start += words[i];
    }
    *at = i;
    char error[FEN_ERROR_MAX];
    if (fen_read(start->c_str(), uci_variant, board, side, error) != 0) {
        uci_send_string("unreadable FEN (" + std::string(error) + "): position unchanged");
        return false;
    }
    return true;
}

// Plays the moves on the game from the first; one that is not legal there ends the list, and
// the position before it stays. The moves played go to *played.
void play_moves(const std::vector<std::string>& moves, std::vector<std::string>* played) {
    for (const std::string& move : moves) {
        const int result = game_apply_user_move(move.c_str());
        if (result != USER_MOVE_MADE && result != USER_MOVE_MATES &&
            result != USER_MOVE_STALEMATES) {
            uci_send_string("illegal move " + move + ": the position before it is kept");
            return;
        }
        played->push_back(move);
    }
}

bool continues_last(const std::string& start, const std::vector<std::string>& moves) {
    const UciPosition& last = last_position;
    return last.known && last.variant == uci_variant && last.start == start &&
           last.moves.size() <= moves.size() &&
           std::equal(last.moves.begin(), last.moves.end(), moves.begin());
}

}  // namespace

void uci_position_command(const std::vector<std::string>& words) {
    std::size_t at = 0;
    std::string start;
    Board       board{};
    int         side = SIDE_WHITE;
    if (!read_start(words, &at, &start, &board, &side))
        return;
    std::vector<std::string> moves;
    if (at < words.size())  // "moves" and the moves after it
        moves.assign(words.begin() + static_cast<std::ptrdiff_t>(at) + 1, words.end());
    if (!continues_last(start, moves))
        game_new(uci_variant);
    game_set_position(&board, side);
    game_set_force_mode();  // the engine answers no move by itself
    UciPosition now{true, uci_variant, start, {}};
    play_moves(moves, &now.moves);
    last_position = now;
}

void uci_position_forget() {
    last_position = UciPosition{};
}
