// protocol/uci.cpp - the command loop of a UCI session: the handshake, the option, new games,
// "go" and its limits, and what is answered while the engine thinks.
//
//   uci         "id name", "id author", the option, "uciok"
//   isready     "readyok", at once, also while thinking
//   ucinewgame  a new game of the chosen variant
//   setoption   name UCI_Variant value chess|knightmate
//   position    startpos|fen FEN [moves ...]
//   go          wtime btime winc binc movestogo depth nodes movetime infinite ponder
//   stop        while thinking: the best move found so far
//   ponderhit, debug, register   taken quietly
//   quit        ends the engine
#include "protocol/uci.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "frontend/input.h"
#include "frontend/output.h"
#include "frontend/str.h"
#include "protocol/clock.h"
#include "protocol/clock_any.h"
#include "protocol/dispatch.h"
#include "protocol/game.h"
#include "protocol/greeting.h"
#include "rules/board.h"
#include "rules/move.h"
#include "rules/movegen.h"
#include "search/search.h"

int uci_active  = 0;
int uci_variant = VARIANT_NORMAL;

namespace {

int go_running    = 0;  // 1 while a "go" searches
int stop_received = 0;  // 1 once "stop" (or "quit") came during the current "go"
int quit_received = 0;  // 1 once "quit" came during the current "go": the engine ends after it

// Lines read while thinking that wait for the move: a front end or a script may send the next
// position and "go" before the answer, and none may be lost or run under the search.
std::vector<std::string> waiting_lines;

// What "go" asks for; -1 where a number was not given.
struct GoLimits {
    long long time_ms[3]      = {-1, -1, -1};  // by side: [1] white, [2] black
    long long increment_ms[3] = {0, 0, 0};
    long long moves_to_go     = 0;
    long long depth           = 0;
    long long nodes           = 0;
    long long move_time_ms    = -1;
    bool      infinite        = false;
};

bool lower_equals(const std::string& a, const char* b) {
    return str_equals_nocase(a.c_str(), b) == 0;
}

void send_handshake() {
    gui_send_formatted("id name Quorvanel %s", engine_version);
    gui_send_line("id author Ostrevane");
    gui_send_line("option name UCI_Variant type combo default chess var chess var knightmate");
    gui_send_line("uciok");
}

// "setoption name UCI_Variant value chess|knightmate"; a new variant starts a new game.
void setoption_command(const std::vector<std::string>& words) {
    std::string  name;
    std::string  value;
    std::string* field = nullptr;
    for (std::size_t i = 1; i < words.size(); ++i) {
        if (words[i] == "name" && field == nullptr) {
            field = &name;
        } else if (words[i] == "value" && field == &name) {
            field = &value;
        } else if (field != nullptr) {
            if (!field->empty())
                *field += ' ';
            *field += words[i];
        }
    }
    if (!lower_equals(name, "UCI_Variant")) {
        uci_send_string("unknown option " + name + ": nothing changed");
        return;
    }
    const int variant = lower_equals(value, "chess")        ? VARIANT_NORMAL
                        : lower_equals(value, "knightmate") ? VARIANT_KNIGHTMATE
                                                            : 0;
    if (variant == 0) {
        uci_send_string("unknown variant " + value + ": nothing changed");
        return;
    }
    if (variant != uci_variant || game_variant != variant) {
        uci_variant = variant;
        game_new(uci_variant);
        uci_position_forget();
    }
}

// A number after a word of "go"; false, with the reason sent, when there is none.
bool read_number(const std::vector<std::string>& words, std::size_t* i, long long* out) {
    char* end = nullptr;
    if (*i + 1 < words.size()) {
        const long long value = std::strtoll(words[*i + 1].c_str(), &end, 10);
        if (end != nullptr && *end == '\0' && !words[*i + 1].empty()) {
            *out = value;
            ++*i;
            return true;
        }
    }
    uci_send_string("go " + words[*i] + " wants a number: ignored");
    return false;
}

// The number a word of "go" sets, or null for a word without one.
long long* number_field(GoLimits* limits, const std::string& word) {
    if (word == "wtime")
        return &limits->time_ms[SIDE_WHITE];
    if (word == "btime")
        return &limits->time_ms[SIDE_BLACK];
    if (word == "winc")
        return &limits->increment_ms[SIDE_WHITE];
    if (word == "binc")
        return &limits->increment_ms[SIDE_BLACK];
    if (word == "movestogo")
        return &limits->moves_to_go;
    if (word == "depth")
        return &limits->depth;
    if (word == "nodes")
        return &limits->nodes;
    if (word == "movetime")
        return &limits->move_time_ms;
    return nullptr;
}

GoLimits read_limits(const std::vector<std::string>& words) {
    GoLimits limits;
    for (std::size_t i = 1; i < words.size(); ++i) {
        long long* field = number_field(&limits, words[i]);
        if (field != nullptr) {
            long long value = 0;
            if (read_number(words, &i, &value))
                *field = value;
        } else if (words[i] == "infinite") {
            limits.infinite = true;
        } else if (words[i] != "ponder") {  // no pondering: searched as a normal "go"
            uci_send_string("go " + words[i] + " is not known: ignored");
        }
    }
    return limits;
}

// The budget of the search in milliseconds: the time per move asked for, or the clock's
// share, or the longest a move may take.
long long budget_of(const GoLimits& limits, long long time_left_ms) {
    if (limits.move_time_ms >= 0)
        return std::min(limits.move_time_ms, CLOCK_ANY_MOVE_MS_MAX);
    if (time_left_ms >= 0)
        return clock_any_budget_ms(time_left_ms, limits.increment_ms[side_to_move],
                                   static_cast<int>(std::min(limits.moves_to_go, 1000LL)));
    return CLOCK_ANY_MOVE_MS_MAX;
}

// The move to play when the search chose none (every move loses): the head of the last line,
// else the first legal move.
std::string fallback_move() {
    if (!uci_last_best_move().empty())
        return uci_last_best_move();
    Board work{};
    movegen_all(&work, &game_board, side_to_move);
    std::string move = "0000";
    for (const MoveSlot* slot = work.link; slot != nullptr; slot = slot->next) {
        const Move& m = slot->move;
        if (move_check_user(&game_board, side_to_move, m.from_x, m.from_y, m.to_x, m.to_y,
                            m.promotion) ==
            (m.double_step == 1 ? MOVE_LEGAL_DOUBLE_STEP : MOVE_LEGAL)) {
            move = move_text(KIND_EMPTY, m.from_x, m.from_y, m.to_x, m.to_y, m.promotion);
            break;
        }
    }
    movepool_free_list(&work);
    return move;
}

// After an infinite search has gone as deep as it goes: the commands until "stop" or "quit".
int wait_for_stop() {
    while (stop_received == 0) {
        char*     line = nullptr;
        const int got  = input_poll_line(&line, 1);
        if (got == 0)
            return DISPATCH_END;
        if (got == 1 && dispatch_command(line, 1) == DISPATCH_END)
            return DISPATCH_END;
    }
    return DISPATCH_GO_ON;
}

// Searches the game's position as the limits say; DISPATCH_END when the input ended meanwhile.
// The move found is in *best (empty: none chosen).
int search_position(const GoLimits& limits, std::string* best) {
    if (limits.infinite) {
        if (search_analyse(&game_board, side_to_move) == -2)
            return DISPATCH_END;
        return wait_for_stop();
    }
    int       fx = 0, fy = 0, tx = 0, ty = 0, promotion = 0, double_step = 0;
    const int found =
        search_best_move(&game_board, &fx, &fy, &tx, &ty, &promotion, &double_step, side_to_move);
    if (found == -2)
        return DISPATCH_END;
    if (found == 0)
        *best = move_text(KIND_EMPTY, fx, fy, tx, ty, promotion);
    return DISPATCH_GO_ON;
}

int run_waiting_lines();

int go_command(const std::vector<std::string>& words) {
    const GoLimits limits = read_limits(words);
    if (board_has_legal_move(&game_board, side_to_move) != 0) {
        uci_send_string("no legal move in this position");
        gui_send_line("bestmove 0000");
        return DISPATCH_GO_ON;
    }
    const long long time_left = limits.time_ms[side_to_move];
    // The game's depth schedule: a clock keeps the second search of a game at depth 5.
    clock_seconds_left = time_left >= 0 ? static_cast<int>(time_left / 1000) : NO_CLOCK;
    search_depth_max   = static_cast<int>(std::clamp(limits.depth, 0LL, 1000LL));
    engine_side        = side_to_move;
    stop_received      = 0;
    quit_received      = 0;
    uci_info_clear();
    clock_any_start_search(budget_of(limits, time_left), limits.nodes > 0 ? limits.nodes : 0);
    std::string best;
    go_running       = 1;
    const int result = search_position(limits, &best);
    go_running       = 0;
    search_depth_max = 0;
    if (limits.infinite || best.empty())
        best = fallback_move();
    // Also when the input ended meanwhile: the answer to the "go" is the best found so far.
    gui_send_formatted("bestmove %s", best.c_str());
    if (result == DISPATCH_END || quit_received == 1) {
        if (quit_received == 1)
            log_write_formatted("Termination request at: %s", time_of_day_text());
        waiting_lines.clear();
        return DISPATCH_END;
    }
    return run_waiting_lines();
}

// The words that act at once, also while the engine thinks (unless lines wait already, which
// they must not overtake): "stop" stops only a search, "quit" while thinking stops it and ends
// the engine after the move. ROW_NONE for any other word.
constexpr int ROW_NONE = 1;

int immediate_command(const std::string& word, int searching) {
    if (searching == 1 && !waiting_lines.empty() && word != "stop")
        return ROW_NONE;
    if (word == "isready") {
        gui_send_line("readyok");
        return DISPATCH_GO_ON;
    }
    if (word == "stop" || (word == "quit" && searching == 1)) {
        stop_received = searching;
        if (word == "quit")
            quit_received = 1;
        return searching == 1 ? DISPATCH_MOVE_NOW : DISPATCH_GO_ON;
    }
    if (word == "quit") {
        log_write_formatted("Termination request at: %s", time_of_day_text());
        return DISPATCH_END;
    }
    if (word == "ponderhit" || word == "debug" || word == "register")
        return DISPATCH_GO_ON;
    return ROW_NONE;
}

// Runs the lines that waited for the move, in order; a "go" among them may make more wait.
int run_waiting_lines() {
    while (!waiting_lines.empty()) {
        const std::string line = waiting_lines.front();
        waiting_lines.erase(waiting_lines.begin());
        if (uci_dispatch(line.c_str(), 0) == DISPATCH_END) {
            waiting_lines.clear();
            return DISPATCH_END;
        }
    }
    return DISPATCH_GO_ON;
}

}  // namespace

bool uci_claims_line(const char* line) {
    if (uci_active == 0 && (any_front_end != 1 || protocol_state != 0))
        return false;
    char word[DISPATCH_WORD_MAX + 1];
    dispatch_command_word(line, word);
    if (uci_active == 1) {
        if (std::string(word) != "xboard" || go_running == 1)
            return true;
        // A front end that tries "uci" first and then speaks CECP: the session is CECP's from
        // here, "xboard" its first line.
        uci_active    = 0;
        post_thinking = 0;
        uci_position_forget();
        return false;
    }
    if (std::string(word) != "uci")
        return false;
    uci_active    = 1;
    post_thinking = 1;  // every iteration is reported
    game_new(uci_variant);
    return true;
}

int uci_dispatch(const char* line, int searching) {
    const std::vector<std::string> words = uci_words(line);
    if (words.empty())
        return DISPATCH_GO_ON;
    const std::string& word   = words[0];
    const int          result = immediate_command(word, searching);
    if (result != ROW_NONE)
        return result;
    if (searching == 1) {
        try {
            waiting_lines.emplace_back(line);
        } catch (const std::bad_alloc&) {
            log_write_line("Out of memory while thinking: command dropped.");
        }
        return DISPATCH_GO_ON;
    }
    if (word == "uci") {
        send_handshake();
    } else if (word == "ucinewgame") {
        game_new(uci_variant);
        uci_position_forget();
    } else if (word == "setoption") {
        setoption_command(words);
    } else if (word == "position") {
        uci_position_command(words);
    } else if (word == "go") {
        return go_command(words);
    } else {
        uci_send_string("unknown command " + word + ": ignored");
    }
    return DISPATCH_GO_ON;
}

std::vector<std::string> uci_words(const char* text) {
    std::vector<std::string> words;
    std::string              word;
    for (const char* c = text;; ++c) {
        if (*c == '\0' || *c == ' ' || *c == '\t' || *c == '\r' || *c == '\n') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
            if (*c == '\0')
                return words;
        } else {
            word += *c;
        }
    }
}

void uci_send_string(const std::string& text) {
    gui_send_formatted("info string %s", text.c_str());
}
