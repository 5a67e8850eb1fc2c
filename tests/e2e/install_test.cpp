// The installation: cmake --install puts the program, its second name and xboard's engine file
// for it into the prefix, and the engine file reads as the front ends that look through that
// folder want it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <unistd.h>

#include "support/program_run.h"

namespace {

// Three lines: the file format's marker, the command that starts the installed program, and
// the game groups it plays. PyChess takes the file only when that line starts with "chess"
// and the command names a program; Knightmate is one of the fairy games.
TEST(Installation, EngineFileNamesTheInstalledProgramAndItsGameGroups) {
    const std::filesystem::path plugin_dir = QUORVANEL_XBOARD_PLUGIN_DIR;
    if (plugin_dir.is_absolute())
        GTEST_SKIP() << "the engine file goes to " << plugin_dir << ", outside any prefix";
    const std::filesystem::path prefix =
        std::filesystem::temp_directory_path() / ("quorvanel_install_" + std::to_string(getpid()));
    std::filesystem::remove_all(prefix);
    const ProgramRun install = program_run(
        {QUORVANEL_CMAKE_COMMAND, "--install", QUORVANEL_BUILD_DIR, "--prefix", prefix.string()});
    ASSERT_EQ(install.status, 0) << install.output;

    std::ifstream            file(prefix / plugin_dir / "quorvanel.eng");
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    const std::filesystem::path program = prefix / QUORVANEL_INSTALL_BINDIR / "quorvanel";
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex("plugin [a-z]+ 0\\.0"))) << lines[0];
    EXPECT_EQ(lines[1], program.string() + " -s");
    EXPECT_EQ(access(program.c_str(), X_OK), 0) << program;
    EXPECT_EQ(lines[2], "chess,fairychess");
    // The second name, beside the program, starts the same program.
    const std::filesystem::path second = prefix / QUORVANEL_INSTALL_BINDIR / "quorvanel-any";
    EXPECT_TRUE(std::filesystem::is_symlink(second)) << second;
    EXPECT_EQ(std::filesystem::read_symlink(second), "quorvanel");
    std::filesystem::remove_all(prefix);
}

}  // namespace
