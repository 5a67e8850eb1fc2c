// fuzz/fuzz_dispatch.cpp - the command dispatcher fed arbitrary lines in every mode.
//
// The first byte picks a preamble that brings the engine into one of its modes (before the
// handshake, after "xboard", negotiated, in a game of either variant, in force mode, in edit
// mode, after the game's end), some of them in the mode for any front end, three of those in a
// UCI session (a first line "uci"). The rest is lines, one per LF, handed to dispatch_command as
// the main loop would. A line that starts with byte 0x01 instead arrives while the engine
// thinks: it goes through the input channel, written just before the next "go" or
// "usermove", and the search reads it at its poll points; a line 0x01 0x04 instead closes the
// channel, so the search meets the end of its input.
//
// How every search is bounded: before each line is dispatched, the channel receives "?"
// lines ("stop" in a UCI session), MOVE_NOW_PER_TURN for each search the line may start (the line itself, and every
// line read while thinking that starts a turn as the engine reads it), and as many again
// for a search nobody foresaw; after the line the channel is emptied. So whatever line
// starts a search, the search finds a "?" at its first poll and ends, unless the input ended
// first, which ends the engine. The harness tells a turn with the dispatcher's own reading
// of the command word, so no spelling can start a search it did not count. An analysis
// ("analyze", in the mode for any front end) takes no "?": it is fed "exit" behind the lines
// it reads, and ends there. In a UCI session the first best move a "go" sends must be a legal
// move of the position before it (or "0000" when there is none).
// After each line the engine's modes, the game's board and the move pool must hold designed
// values, and every line the engine wrote must have one of its designed forms.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <sys/ioctl.h>
#include <unistd.h>

#include "frontend/input.h"
#include "frontend/str.h"
#include "fuzz_env.h"
#include "platform/platform.h"
#include "protocol/analysis.h"
#include "protocol/any_front_end.h"
#include "protocol/clock.h"
#include "protocol/dispatch.h"
#include "protocol/game.h"
#include "protocol/uci.h"
#include "rules/move.h"
#include "rules/movegen.h"
#include "rules/movepool.h"
#include "search/search.h"
#include "support/reset_state.h"

namespace {

constexpr int  LINES_MAX         = 96;  // top-level lines per input
constexpr int  TURNS_MAX         = 8;   // lines that start a search, per input
constexpr int  MOVE_NOW_PER_TURN = 8;   // "?" lines written for each search that may start
constexpr char THINKING_MARK     = '\x01';
// A line read while thinking that is only this byte ends the input there instead.
constexpr const char* END_OF_INPUT_LINE = "\x04";

// clang-format off
constexpr const char* HANDSHAKE[] = {"xboard", "protover 2", "accepted usermove",
                                     "accepted colors", "accepted ping", nullptr};
struct Preamble {
    bool        handshake;
    bool        any_front_end;  // the mode for any front end
    const char* lines[8];
};
constexpr Preamble PREAMBLES[] = {
    {false, false, {nullptr}},                             // nothing received yet
    {false, false, {"xboard", nullptr}},                   // "xboard" but no "protover"
    {true,  false, {nullptr}},                             // negotiated, no game
    {true,  false, {"new", nullptr}},                      // a game, white to move
    {true,  false, {"new", "variant knightmate", nullptr}},  // a Knightmate game
    {true,  false, {"new", "force", nullptr}},             // force mode
    {true,  false, {"new", "edit", nullptr}},              // edit mode
    {true,  false, {"new", "edit", "#", nullptr}},         // edit mode on an empty board
    {true,  false, {"new", "force", "usermove e2e4", "usermove d7d5", "usermove e4d5", nullptr}},
    {true,  false, {"new", "variant knightmate", "force", "edit", "#", "c", nullptr}},
    {true,  false, {"new", "result 1-0 {White mates}", nullptr}},  // the game is over
    {true,  false, {"new", "post", "level 40 5 0", "time 30000", "otim 30000", nullptr}},
    {true,  false, {"new", "force", "usermove e2e4", "usermove e7e5", "usermove g1f3",
                    "usermove b8c6", "usermove f1c4", nullptr}},  // castling is next
    {false, true,  {nullptr}},                             // any front end, nothing received
    {false, true,  {"xboard", nullptr}},                   // a version-1 front end's game
    {false, true,  {"xboard", "protover 2", "new", "force", nullptr}},  // nothing accepted
    {false, true,  {"xboard", "variant knightmate", "force", "e2e4", nullptr}},
    {false, true,  {"xboard", "force", "setboard 4k3/8/8/8/8/8/4p3/R3K3 b Q - 0 1", nullptr}},
    {false, true,  {"uci", nullptr}},                      // a UCI session
    {false, true,  {"uci", "position startpos moves e2e4 e7e5 e1e2", nullptr}},
    {false, true,  {"uci", "setoption name UCI_Variant value knightmate",
                    "position fen 4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", nullptr}},
};
// clang-format on

struct Channel {
    int read_fd  = -1;
    int write_fd = -1;
};

// Waits until the reader thread has taken everything written from the pipe, so that the
// search's polls find the lines in the channel.
void wait_pipe_drained(int fd) {
    for (int i = 0; i < 10000; ++i) {
        int pending = 0;
        if (ioctl(fd, FIONREAD, &pending) != 0 || pending == 0)
            break;
        usleep(10);
    }
    for (int i = 0; i < 4; ++i)
        usleep(0);
}

void write_text(const Channel& ch, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(ch.write_fd, text.data() + done, text.size() - done);
        if (n <= 0)
            fuzz_fail("cannot write the pipe");
        done += static_cast<std::size_t>(n);
    }
}

// The line as the main loop hands it to the dispatcher: at most a line's length, no NUL, no
// trailing blanks (the channel guarantees all three).
std::string line_as_received(const std::string& text) {
    char line[INPUT_LINE_MAX + 1];
    str_copy_bounded(line, text.c_str(), INPUT_LINE_MAX);
    str_trim_right(line);
    return line;
}

// The command word as the dispatcher reads it from the line it receives.
std::string command_word(const std::string& text) {
    char word[DISPATCH_WORD_MAX + 1];
    dispatch_command_word(line_as_received(text).c_str(), word);
    return word;
}

// A move without "usermove", as the mode for any front end takes it.
bool is_bare_move(const std::string& word) {
    int fx, fy, tx, ty, promotion;
    return any_front_end == 1 &&
           move_parse(word.c_str(), side_to_move, &fx, &fy, &tx, &ty, &promotion) == 0;
}

bool starts_turn(const std::string& line) {
    const std::string word = command_word(line);
    return word == "go" || word == "usermove" || is_bare_move(word);
}

bool starts_analysis(const std::string& line) {
    return any_front_end == 1 && command_word(line) == "analyze";
}

void check_state(int result) {
    if (result != DISPATCH_GO_ON && result != DISPATCH_END)
        fuzz_fail("the main loop saw a result other than 0 and -1");
    if (protocol_state < 0 || protocol_state > 2 || game_mode < GAME_MODE_NONE ||
        game_mode > GAME_MODE_FORCE || (edit_mode != 0 && edit_mode != 1) ||
        (edit_side != SIDE_WHITE && edit_side != SIDE_BLACK) || game_change_pending != 0 ||
        (post_thinking != 0 && post_thinking != 1) || analysis_active != 0 ||
        search_depth_max < 0 || clock_move_seconds < 0)
        fuzz_fail("an engine mode outside its designed values");
    if (game_mode != GAME_MODE_NONE && side_to_move != SIDE_WHITE && side_to_move != SIDE_BLACK)
        fuzz_fail("a game runs without a side to move");
    if (edit_mode == 1 && game_mode == GAME_MODE_NONE)
        fuzz_fail("edit mode without a game");
    if (king_safety_filter != 1)
        fuzz_fail("the legality filter left switched off");
    fuzz_check_board(&game_board, "the game's board holds a value no move or edit can make");
    fuzz_check_pool_free("a move pool slot was not given back");
}

// clang-format off
constexpr const char* OUTPUT_FORMS[] = {
    "#", "pong ", "move ", "Error (ambiguous move): ", "Error (command not legal now): ",
    "Error (unknown command): ", "Error (unknown variant): ", "Error (incompatible): ",
    "Illegal move", "tellusererror ", "tellall ", "feature ", "resign", "1-0 {White mates}",
    "0-1 {Black mates}", "1/2-1/2 {Stalemate}", "If you're just some human", "Use XBoard",
    "stat01: ", "id name ", "id author ", "option name ", "uciok", "readyok", "info ",
    "bestmove ",
};
// clang-format on

bool is_number(const std::string& text, std::size_t* at) {
    std::size_t i = *at;
    if (i < text.size() && text[i] == '-')
        ++i;
    const std::size_t digits = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    *at = i;
    return i > digits;
}

// A thinking line: depth, score, time and nodes, then the principal variation.
bool is_thinking_line(const std::string& line) {
    std::size_t at = 0;
    for (int field = 0; field < 4; ++field) {
        if (!is_number(line, &at) || at >= line.size() || line[at] != ' ')
            return false;
        ++at;
    }
    return true;
}

// The engine's own move: from and to squares, and a promotion letter.
bool is_move_text(const std::string& text) {
    auto square = [&](std::size_t i) {
        return text[i] >= 'a' && text[i] <= 'h' && text[i + 1] >= '1' && text[i + 1] <= '8';
    };
    if (text.size() != 4 && text.size() != 5)
        return false;
    return square(0) && square(2) && (text.size() == 4 || std::strchr("qrbnm", text[4]) != nullptr);
}

void check_output_line(const std::string& line) {
    if (line.rfind("move ", 0) == 0 && !is_move_text(line.substr(5)))
        fuzz_fail("the engine sent a move that is no move text");
    if (line.rfind("bestmove ", 0) == 0 && line != "bestmove 0000" && !is_move_text(line.substr(9)))
        fuzz_fail("the engine sent a best move that is no move text");
    if (line.rfind("Error (internal error)", 0) == 0)
        fuzz_fail("the engine found no move to play in a running game");
    if (is_thinking_line(line))
        return;
    for (const char* form : OUTPUT_FORMS)
        if (line.rfind(form, 0) == 0)
            return;
    fuzz_fail("the engine wrote a line of no designed form");
}

std::string check_output() {
    const std::string text  = fuzz_take_output();
    std::size_t       start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            fuzz_fail("the engine left a line without its line end");
        check_output_line(text.substr(start, end - start));
        start = end + 1;
    }
    return text;
}

// Follows the game from outside: every "go" or "usermove" must move the game on by legal
// moves only, the last of them the one the engine sent, unless a line read while thinking
// could have started a new game or edited one in between.
struct Referee {
    bool  poisoned = false;  // a line read while thinking may have changed the game unseen
    Board before{};
    int   side_before    = 0;
    int   history_before = 0;
    int   variant_before = 0;
};

bool same_position(const Board& a, const Board& b) {
    return std::memcmp(&a, &b, BOARD_POSITION_BYTES) == 0;
}

// Whether target is reached from board by plies legal moves, side moving first; with a
// move text, the last of them must be that move.
bool reaches(const Board& board, int side, int plies, const Board& target, const char* last) {
    if (plies == 1 && last != nullptr) {
        int fx, fy, tx, ty, promotion;
        if (move_parse(last, side, &fx, &fy, &tx, &ty, &promotion) != 0)
            return false;
        const int check = move_check_user(&board, side, fx, fy, tx, ty, promotion);
        if (check != MOVE_LEGAL && check != MOVE_LEGAL_DOUBLE_STEP)
            return false;
        Board after{};
        board_copy_position(&after, &board);
        board_make_move(&after, fx, fy, tx, ty, promotion, check == MOVE_LEGAL_DOUBLE_STEP ? 1 : 0);
        return same_position(after, target);
    }
    if (plies == 0)
        return same_position(board, target);
    Board work{};
    movegen_legal(&work, &board, side);
    bool found = false;
    for (const MoveSlot* m = work.link; m != nullptr && !found; m = m->next) {
        Board child{};
        board_copy_position(&child, &board);
        board_make_slot_move(&child, m);
        found = reaches(child, board_other_side(static_cast<Side>(side)), plies - 1, target, last);
    }
    movepool_free_list(&work);
    return found;
}

// In the mode for any front end, every command that changes the game ends the engine's search
// without a move and acts once it has: the turn then plays from a position the referee did
// not see.
bool changes_game_in_any_mode(const std::string& word) {
    for (const char* change : {"setboard", "usermove", "undo", "remove", "white", "black", "force"})
        if (word == change)
            return true;
    return any_front_end_reads_as_move(word.c_str());
}

void referee_thinking_line(Referee* ref, const std::string& line) {
    const std::string word = command_word(line);
    if (word == "new" || word == "variant" || word == "edit" ||
        (any_front_end == 1 && changes_game_in_any_mode(word)))
        ref->poisoned = true;
}

void referee_before(Referee* ref) {
    // In the mode for any front end the first line, whatever it is, begins a normal game as
    // "xboard" would there (or "uci"): a turn it starts is played from the start position.
    if (any_front_end == 1 && protocol_state == 0 && uci_active == 0) {
        board_setup_start(&ref->before, VARIANT_NORMAL);
        ref->side_before    = SIDE_WHITE;
        ref->history_before = 0;
        return;
    }
    board_copy_position(&ref->before, &game_board);
    ref->variant_before = game_variant;
    ref->side_before    = side_to_move;
    ref->history_before = history_size();
}

// The engine's move, if it sent one.
std::string engine_move(const std::string& output) {
    const std::size_t at = output.rfind("move ");
    if (at == std::string::npos || (at > 0 && output[at - 1] != '\n'))
        return "";
    const std::size_t end = output.find('\n', at);
    return output.substr(at + 5, end - at - 5);
}

// A UCI "go" answers for the position before it first, whatever the lines read while thinking
// do afterwards: a legal move, or "0000" when there is none.
void referee_uci(const Referee& ref, const std::string& output) {
    // The first line that begins with the word (an "info string" may quote it).
    std::size_t at = output.rfind("bestmove ", 0) == 0 ? 0 : output.find("\nbestmove ");
    if (at == std::string::npos)
        return;  // the input ended before the answer
    if (at > 0)
        ++at;
    const std::string best = output.substr(at + 9, output.find('\n', at) - at - 9);
    Board             work{};
    movegen_legal(&work, &ref.before, ref.side_before);
    const bool none = work.link == nullptr;
    movepool_free_list(&work);
    if (best == "0000") {
        if (!none)
            fuzz_fail("the engine answered 0000 with a legal move at hand");
        return;
    }
    int fx, fy, tx, ty, promotion;
    if (move_parse(best.c_str(), ref.side_before, &fx, &fy, &tx, &ty, &promotion) != 0)
        fuzz_fail("the engine's best move cannot be read");
    const int check = move_check_user(&ref.before, ref.side_before, fx, fy, tx, ty, promotion);
    if (check != MOVE_LEGAL && check != MOVE_LEGAL_DOUBLE_STEP)
        fuzz_fail("the engine's best move is not legal in the position of its go");
}

void referee_after(const Referee& ref, bool turn, const std::string& output) {
    if (uci_active == 1) {
        // Lines that waited for the move may have chosen another variant since.
        if (turn && ref.variant_before == game_variant)
            referee_uci(ref, output);
        return;
    }
    if (ref.poisoned || !turn)
        return;
    const int plies = history_size() - ref.history_before;
    if (plies < 1 || plies > 2)
        return;  // no move made, or a new game begun after the engine found no move
    const std::string sent = engine_move(output);
    if (!reaches(ref.before, ref.side_before, plies, game_board,
                 sent.empty() ? nullptr : sent.c_str()))
        fuzz_fail("the game moved on by something else than legal moves and the move sent");
}

// Hands a line to the dispatcher as the main loop does.
int dispatch(const std::string& text, std::string* output) {
    char line[INPUT_LINE_MAX + 1];
    str_copy_bounded(line, line_as_received(text).c_str(), INPUT_LINE_MAX);
    const int result = dispatch_command(line, 0);
    check_state(result);
    *output = check_output();
    return result;
}

// Before a line: writes the lines read while thinking, when the line starts a turn or an
// analysis, and the "?" lines that stop every search the line may start ("exit" for an
// analysis).
void feed_channel(Channel* ch, bool turn, bool analysis, std::vector<std::string>* thinking) {
    if (ch->write_fd < 0)
        return;                // the input has ended
    int         searches = 1;  // one nobody foresaw
    bool        ending   = false;
    std::string text;
    if (turn || analysis) {
        ++searches;
        for (const std::string& line : *thinking) {
            if (line == END_OF_INPUT_LINE) {
                ending = true;
                break;
            }
            if (starts_turn(line))
                ++searches;
            text += line;
            text += '\n';
        }
        thinking->clear();
    }
    if (analysis && !ending)
        text += "exit\n";
    for (int i = 0; i < searches * MOVE_NOW_PER_TURN && !ending; ++i)
        text += uci_active == 1 ? "stop\n" : "?\n";
    write_text(*ch, text);
    if (ending) {
        close(ch->write_fd);  // the search meets the end of its input
        ch->write_fd = -1;
    }
    wait_pipe_drained(ch->read_fd);
}

// After a line: takes what no search read out of the channel, so that the next line's
// searches read only what is written for them.
void empty_channel(const Channel& ch) {
    wait_pipe_drained(ch.read_fd);
    char* unread = nullptr;
    while (input_poll_line(&unread, 0) == 1) {
    }
}

// One line at the top level: fed, dispatched, refereed; the dispatcher's result.
int run_line(Channel* ch, Referee* ref, const std::string& line, bool turn,
             std::vector<std::string>* thinking) {
    feed_channel(ch, turn, starts_analysis(line), thinking);
    referee_before(ref);
    std::string output;
    const int   result = dispatch(line, &output);
    if (result != DISPATCH_END)
        referee_after(*ref, turn, output);
    empty_channel(*ch);
    return result;
}

void run_lines(Channel* ch, Referee* ref, const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> thinking;
    int                      lines = 0;
    int                      turns = 0;
    std::size_t              at    = 0;
    while (at < size && lines < LINES_MAX) {
        std::size_t end = at;
        while (end < size && data[end] != '\n')
            ++end;
        std::string line(reinterpret_cast<const char*>(data + at), end - at);
        at = end + 1;
        // NUL bytes never reach the dispatcher: the channel drops them.
        line.erase(std::remove(line.begin(), line.end(), '\0'), line.end());
        if (!line.empty() && line[0] == THINKING_MARK) {
            thinking.push_back(line.substr(1));
            referee_thinking_line(ref, thinking.back());
            continue;
        }
        ++lines;
        const bool turn = starts_turn(line);
        if ((turn || starts_analysis(line)) && ++turns > TURNS_MAX)
            continue;
        if (run_line(ch, ref, line, turn, &thinking) == DISPATCH_END)
            return;  // the engine ends
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_env_init();
    if (size == 0)
        return 0;
    reset_protocol_state();
    platform_srand(1);

    int fds[2];
    if (pipe(fds) != 0)
        fuzz_fail("cannot open a pipe");
    Channel ch{fds[0], fds[1]};
    input_channel_use_fd(ch.read_fd);
    char* none = nullptr;
    if (input_poll_line(&none, 0) != -1)  // starts the reader thread on the empty pipe
        fuzz_fail("a line or the end of input from an empty pipe");

    const Preamble& preamble = PREAMBLES[data[0] % (sizeof PREAMBLES / sizeof PREAMBLES[0])];
    any_front_end            = preamble.any_front_end ? 1 : 0;
    Referee                  ref;
    std::vector<std::string> no_lines;
    bool                     ended = false;
    if (preamble.handshake)
        for (const char* const* l = HANDSHAKE; *l != nullptr && !ended; ++l)
            ended = run_line(&ch, &ref, *l, false, &no_lines) == DISPATCH_END;
    for (const char* const* l = preamble.lines; *l != nullptr && !ended; ++l)
        ended = run_line(&ch, &ref, *l, starts_turn(*l), &no_lines) == DISPATCH_END;
    if (ended)
        fuzz_fail("a preamble ended the engine");
    run_lines(&ch, &ref, data + 1, size - 1);

    if (ch.write_fd >= 0)
        close(ch.write_fd);
    input_channel_use_fd(PLATFORM_STDIN_FD);  // waits for the pipe's reader to end
    close(ch.read_fd);
    return 0;
}
