// quorvanel-bench soak: against the built engine it plays its games and prints the summary;
// against fake engines that play an illegal move, die or fall silent it fails and says why.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>

#include "support/program_run.h"

namespace {

// Runs the bench program's soak command as a child process and judges it by its exit status and
// printed lines. run_soak starts the command against a given engine path and keeps the output both
// whole and split into lines. The first test plays a copy of the built engine, the second plays
// shell scripts written by fake_engine, and the third passes bad options. The first two keep their
// engine in a Folder, which must outlive the run.
struct SoakRun {
    int                      status = -1;
    std::vector<std::string> lines;  // standard output and error
    std::string              all;
};

// A fresh folder removed at the end: the engine's log lands there.
class Folder {
  public:
    Folder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quorvanel_soak_XXXXXX").string();
        // mkdtemp fills in the X's in place, so it needs the string's own buffer. On failure path_
        // stays empty, which the tests check before they use it.
        if (mkdtemp(pattern.data()) != nullptr)
            path_ = pattern;
    }
    ~Folder() {
        // With an error_code, a failed removal is reported there instead of thrown; an exception
        // leaving a destructor would end the whole test program.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy would remove the folder at its own end while the other object still used it.
    Folder(const Folder&)                       = delete;
    Folder&            operator=(const Folder&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

SoakRun run_soak(const std::string& engine, const std::vector<std::string>& options) {
    std::vector<std::string> command = {QUORVANEL_BENCH_BIN, "soak", "--engine", engine};
    command.insert(command.end(), options.begin(), options.end());
    const ProgramRun program = program_run(command);
    SoakRun          run;
    run.status = program.status;
    run.all    = program.output;
    std::istringstream all(program.output);
    // getline drops the line ends, and a final line end adds no empty entry, so the size is the
    // number of printed lines.
    for (std::string line; std::getline(all, line);)
        run.lines.push_back(line);
    return run;
}

TEST(BenchSoak, PlaysEveryGameToItsEndOrTheCapAndPrintsTheSummary) {
    Folder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string engine = folder.path() + "/quorvanel";
    std::filesystem::copy_file(QUORVANEL_BIN, engine);
    const SoakRun run = run_soak(engine, {"--games", "3", "--max-plies", "24"});
    ASSERT_EQ(run.status, 0) << run.all;
    ASSERT_EQ(run.lines.size(), 9u) << run.all;
    EXPECT_EQ(run.lines[0], "engine: " + engine);
    EXPECT_EQ(run.lines[1], "games: 3 (2 normal chess, 1 Knightmate), ply cap 24");
    long long plies = 0;
    ASSERT_EQ(std::sscanf(run.lines[2].c_str(), "plies: %lld", &plies), 1) << run.lines[2];
    // Three games take at least one ply each, and at most 3 * 24 = 72 when all reach the cap.
    EXPECT_GE(plies, 3);
    EXPECT_LE(plies, 3 * 24);
    int white = 0, black = 0, stalemates = 0, resigned = 0, capped = 0;
    ASSERT_EQ(std::sscanf(run.lines[3].c_str(),
                          "results: white mates %d, black mates %d, stalemates %d, "
                          "resignations %d, capped %d",
                          &white, &black, &stalemates, &resigned, &capped),
              5)
        << run.lines[3];
    // A game ends in exactly one of the five ways, so the tallies must add up to the games played.
    EXPECT_EQ(white + black + stalemates + resigned + capped, 3);
    long rss = 0, hwm = 0;
    ASSERT_EQ(std::sscanf(run.lines[4].c_str(), "memory after game 1: VmRSS %ld kB, VmHWM %ld kB",
                          &rss, &hwm),
              2)
        << run.lines[4];
    EXPECT_GT(rss, 0);
    // VmHWM is the peak of VmRSS, so it cannot be the smaller.
    EXPECT_GE(hwm, rss);
    // rfind with position 0 can match only at the start, which makes it a prefix test.
    EXPECT_EQ(run.lines[5].rfind("memory at the end: VmRSS ", 0), 0u) << run.lines[5];
    EXPECT_EQ(run.lines[6].rfind("memory growth: VmRSS ", 0), 0u) << run.lines[6];
    EXPECT_EQ(run.lines[7].rfind("time: ", 0), 0u) << run.lines[7];
    EXPECT_EQ(run.lines[8], "engine exit status: 0");
}

// A fake engine in the shell: the handshake and pings as the real one, and what it does on
// "go" as given.
std::string fake_engine(const std::string& folder, const std::string& on_go) {
    const std::string path = folder + "/fake";
    std::ofstream     script(path);
    // on_go runs in the script's own shell, so "exit 3" ends the engine with status 3 and ":"
    // leaves "go" unanswered. The expansion in the ping branch strips the leading word: "ping 7"
    // is answered with "pong 7". Other lines are ignored.
    script << "#!/bin/sh\n"
              "while read -r line; do\n"
              "  case \"$line\" in\n"
              "    'protover 2') echo 'feature done=1' ;;\n"
              "    go) "
           << on_go
           << " ;;\n"
              "    ping*) echo \"pong ${line#ping }\" ;;\n"
              "  esac\n"
              "done\n";
    // Closing writes out the buffered text and gives up the write handle; Linux refuses to execute
    // a file still open for writing.
    script.close();
    // A file made by ofstream has no execute permission.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

TEST(BenchSoak, FailsOnAnIllegalMoveACrashOrSilence) {
    struct FaultCase {
        const char* on_go;
        const char* message;  // in the failure report
    };
    // The second case sends two legal moves before a1a1, so the report must name the move that
    // broke the rules and not merely the first one.
    const FaultCase cases[] = {
        {"echo 'move e2e5'", "soak: game 1: illegal move e2e5"},
        {"echo 'move e2e4'; echo 'move e7e5'; echo 'move a1a1'", "soak: game 1: illegal move a1a1"},
        {"exit 3", "soak: game 1: the engine ended with status 3"},
        {":", "soak: game 1: no reply within 3000 ms"},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.on_go);
        Folder folder;
        ASSERT_FALSE(folder.path().empty());
        // The limit of 3000 ms passed here is the figure that the silent engine's message must
        // repeat.
        const SoakRun run =
            run_soak(fake_engine(folder.path(), c.on_go), {"--games", "2", "--reply-ms", "3000"});
        EXPECT_EQ(run.status, 1) << run.all;
        EXPECT_NE(run.all.find(c.message), std::string::npos) << run.all;
    }
}

TEST(BenchSoak, BadArgumentsAreUsageErrors) {
    // In order: a count below the range, text that is no number, a negative cap, an option without
    // its value, and an unknown option.
    const std::vector<std::string> cases[] = {
        {"--games", "0"}, {"--games", "x"}, {"--max-plies", "-1"}, {"--reply-ms"}, {"-x"}};
    for (const std::vector<std::string>& options : cases) {
        SCOPED_TRACE(testing::PrintToString(options));
        const SoakRun run = run_soak(QUORVANEL_BIN, options);
        EXPECT_EQ(run.status, 2) << run.all;
    }
}

}  // namespace
