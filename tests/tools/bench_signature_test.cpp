// The engine's signature: what `quorvanel-bench search` finds at its default seed, position by
// position (with the move pool's peak, which it prints under --post), and the total it prints.
// These figures change only when the engine's choices change (the moves it generates, their
// order, the scores, the cut-offs, the root shuffle) or the pool's use does, and that must never
// happen by accident: a speed-up that changes one of them is a fault. When a change of behaviour
// is intended, the new figures go here in the same commit, which says so.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <iterator>
#include <string>

#include "rules/movepool.h"
#include "search/search.h"
#include "support/input_pipe.h"
#include "support/reset_state.h"
#include "tools/bench_search.h"

namespace {

struct SignatureEntry {
    const char*  name;
    std::int64_t nodes;
    const char*  move;
    int          pool_peak;  // the most move slots taken at once, the lists included
};

// clang-format off
constexpr SignatureEntry SIGNATURE[] = {
    {"start",                    208675, "e2e3", 138},
    {"italian",                 1240513, "d8f6", 197},
    {"sicilian",                 424768, "e7e6", 156},
    {"queen's gambit",           661637, "c1g5", 189},
    {"kiwipete",                2441320, "e2a6", 259},
    {"pinned bishops",          1183427, "c3d5", 259},
    {"isolated queen pawn",     1973469, "e7b4", 220},
    {"rook ending",               43436, "b4c4", 109},
    {"rook and pawns",           124170, "d4g4", 113},
    {"king and pawn",              2792, "e3d2",  43},
    {"mate in 2",                413515, "d5f6", 230},
    {"knightmate start",         101965, "c2c3", 125},
    {"knightmate open",          862105, "d1e2", 172},
    {"knightmate centre",       1282063, "d4e5", 222},
    {"knightmate fianchetto",    751469, "d8c7", 189},
};
// clang-format on
constexpr std::int64_t SIGNATURE_TOTAL = 11'715'324;

constexpr std::int64_t signature_sum() {
    std::int64_t sum = 0;
    for (const SignatureEntry& e : SIGNATURE)
        sum += e.nodes;
    return sum;
}
static_assert(signature_sum() == SIGNATURE_TOTAL, "the positions' nodes must add up to the total");

class BenchSignature : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override { reset_protocol_state(); }
    void TearDown() override { reset_protocol_state(); }

  private:
    InputPipe idle_input_;  // stays open and empty, as the bench's own input
};

TEST(BenchSignatureSuite, HoldsThePinnedPositionsInOrder) {
    ASSERT_EQ(bench_search_suite_size(), static_cast<int>(std::size(SIGNATURE)));
    for (int i = 0; i < bench_search_suite_size(); ++i)
        EXPECT_STREQ(bench_search_position_name(i), SIGNATURE[i].name) << "position " << i;
}

// One position at a time, each in the state the bench leaves before it (a new game's first
// search), so that a failure names the position whose figures moved.
TEST_P(BenchSignature, NodesAndMoveAtTheDefaultSeed) {
    const int             i = GetParam();
    const SignatureEntry& e = SIGNATURE[i];
    SCOPED_TRACE(e.name);
    BenchSearchResult result{};
    ASSERT_EQ(bench_search_position(i, BENCH_SEARCH_SEED, false, &result), 0);
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.nodes, e.nodes);
    EXPECT_STREQ(result.move, e.move);
    EXPECT_EQ(movepool_peak(), e.pool_peak);
}

// The position's name, letters and digits kept, as the test's name.
std::string position_test_name(const ::testing::TestParamInfo<int>& param) {
    std::string name = SIGNATURE[param.param].name;
    for (char& c : name)
        if (std::isalnum(static_cast<unsigned char>(c)) == 0)
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Suite, BenchSignature,
                         ::testing::Range(0, static_cast<int>(std::size(SIGNATURE))),
                         position_test_name);

}  // namespace
