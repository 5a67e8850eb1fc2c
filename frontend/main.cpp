// Process entry: command-line options, start-up texts, the log's opening lines, and the
// main loop that hands each complete input line to the command dispatcher.
#include <cstdint>
#include <cstdio>

#include "frontend/input.h"
#include "frontend/output.h"
#include "frontend/str.h"
#include "platform/platform.h"
#include "protocol/dispatch.h"
#include "rules/movepool.h"

namespace {

constexpr int DATE_TEXT_MAX = 199;
constexpr int LOG_LINE_MAX  = 298;

// What reading the options decided.
constexpr int OPTIONS_RUN   = 1;   // start the engine
constexpr int OPTIONS_DONE  = 0;   // -v, -h or -c printed their text: exit 0
constexpr int OPTIONS_ERROR = -1;  // invalid argument or letter: exit -1

constexpr const char* BANNER_LINE =
    "Quorvanel Chess Machine - a chess engine for CECP v2 front ends";

// clang-format off
constexpr const char* TERMS_NOTICE[] = {
    "This program is free to use, copy and pass on, unchanged and free of charge.",
    "It comes without any warranty: use it at your own risk.",
};

constexpr const char* USAGE_LINES[] = {
    "Usage Instructions:",
    "-------------------",
    "Basically, this is a chess machine to be used as backend through the",
    "Chess Engine Communication Protocol.",
    "You may query some information or request behavioural changes through",
    "the following command line options:",
    "     -s   Do not print out all the startup garbage. Useful when",
    "          starting up as a backend and if you do not want all those",
    "          usage instructions printed out that your automatic frontend",
    "          is going to ignore anyway",
    "     -v   Print out version and exit",
    "     -h   Print out usage instructions and exit",
    "     -c   Print out a comprehensive changelog and quit",
};

// Newest version first; ends with a line end so an empty console line follows.
constexpr const char* CHANGELOG_TEXT =
    "* 0.9f\n"
    "- Knightmate games start with \"variant knightmate\"\n"
    "- the opponent is greeted once per game\n"
    "* 0.9e\n"
    "- thinking output shows the principal variation\n"
    "* 0.9d\n"
    "- pieces can be placed in edit mode\n"
    "- undo, remove and retract in force mode\n"
    "* 0.9c\n"
    "- the search polls its input: \"?\", \"ping\" and \"quit\" work while thinking\n"
    "* 0.9b\n"
    "- time control by \"level\", \"time\" and \"otim\"\n"
    "* 0.9a\n"
    "- feature negotiation of protocol version 2\n"
    "* 0.8g\n"
    "- mates and stalemates are announced\n"
    "* 0.8f\n"
    "- the engine resigns lost positions\n"
    "* 0.8c\n"
    "- every received and sent line is written to chesslog.txt\n"
    "* 0.8\n"
    "- first version: legal moves and a minimax search with cut-offs\n";
// clang-format on

int  banner_shown = 0;
int  quiet_start  = 0;
char date_text[DATE_TEXT_MAX + 1];

void print_banner_once() {
    if (banner_shown == 1)
        return;
    banner_shown = 1;
    std::puts(BANNER_LINE);
    for (const char* line : TERMS_NOTICE)
        std::puts(line);
    std::putchar('\n');
}

void print_version() {
    print_banner_once();
    std::printf("Version %s Build %d (MS Windows)\n", engine_version, engine_build);
    std::puts("Supported Chess Engine Communication Protocol featureset:");
    std::printf("  %s\n", dispatch_feature_list());
}

void print_usage() {
    print_banner_once();
    for (const char* line : USAGE_LINES)
        std::puts(line);
}

void print_changelog() {
    print_banner_once();
    std::puts("Quorvanel changelog:\n");
    std::puts(CHANGELOG_TEXT);
}

// The program's second name, for front ends that cannot pass it options: started under it,
// the engine plays with any front end as with -a.
constexpr const char* ANY_FRONT_END_NAMES[] = {"quorvanel-any", "quorvanel-any.exe"};

bool started_as_any_front_end(const char* program) {
    const char* name = program;
    for (const char* c = program; *c != '\0'; ++c) {
        if (*c == '/' || *c == '\\')
            name = c + 1;
    }
    for (const char* any_name : ANY_FRONT_END_NAMES) {
        if (str_equals_nocase(name, any_name) == 0)
            return true;
    }
    return false;
}

// Reads the arguments in order; letters may be combined ("-sv"). The first of v, h, c
// prints its text and ends the reading; letters after it are never looked at.
int read_options(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg[0] != '-') {
            std::printf("Error: Invalid argument: \"%s\"\n", arg);
            return OPTIONS_ERROR;
        }
        for (const char* letter = arg + 1; *letter != '\0'; ++letter) {
            switch (*letter) {
            case 'a':
                any_front_end = 1;
                break;
            case 's':
                quiet_start = 1;
                break;
            case 'v':
                print_version();
                return OPTIONS_DONE;
            case 'h':
                print_usage();
                return OPTIONS_DONE;
            case 'c':
                print_changelog();
                return OPTIONS_DONE;
            default:
                std::printf("Error: Invalid option char: '%c'\n", *letter);
                return OPTIONS_ERROR;
            }
        }
    }
    return OPTIONS_RUN;
}

void print_startup_texts() {
    if (quiet_start == 0) {
        print_banner_once();
        std::puts("Ok, if you're a human you probably got a problem now. There's no suitable, "
                  "easy-to-use human interface.");
        std::puts("Try to use this engine with winboard/xboard or other chess GUI applications "
                  "that support the Chess Engine");
        std::puts("Communication Protocol in Version 2 or newer.");
        std::putchar('\n');
    }
    std::fflush(stdout);
}

void log_opening_lines() {
    log_start();
    log_write_line(BANNER_LINE);
    char version[LOG_LINE_MAX + 1];
    std::snprintf(version, sizeof version, "Version %s Build %d", engine_version, engine_build);
    log_write_line(version);
    log_write_line("Initializing socket system...");
}

// Polls until the input ends or the dispatcher asks the engine to end.
void run_main_loop() {
    for (;;) {
        char*     line = nullptr;
        const int got  = input_poll_line(&line, 1);
        if (got == 0) {
            std::puts("Error: stdin lost");
            std::fflush(stdout);
            return;
        }
        if (got < 0)
            continue;
        if (dispatch_command(line, 0) < 0)
            return;
    }
}

void log_shutdown_line() {
    str_copy_bounded(date_text, platform_asctime(platform_time_seconds()), DATE_TEXT_MAX);
    str_trim_right(date_text);
    log_write_formatted("Engine Shutdown on %s", date_text);
}

}  // namespace

int main(int argc, char** argv) {
    // Before the first text is printed: a front end that has already closed our output must
    // not end us with a broken pipe. A failure here is reported by input_channel_init.
    (void)platform_console_init();
    exe_directory_init();
    if (argc > 0 && started_as_any_front_end(argv[0]))
        any_front_end = 1;
    const int options = read_options(argc, argv);
    if (options != OPTIONS_RUN)
        return options == OPTIONS_DONE ? 0 : -1;

    print_startup_texts();
    log_opening_lines();
    if (input_channel_init() < 0) {
        std::puts("Error: Cannot init socket subsystem");
        return -1;
    }
    if (movepool_init() < 0) {
        std::puts("Error: Failed to allocate move pool");
        return -1;
    }
    platform_srand(static_cast<std::uint32_t>(platform_time_seconds()));

    run_main_loop();
    log_shutdown_line();
    log_end();
    return 0;
}
