// The held ties of a depth-2 node: which leaves are compared, and when, around a full list and
// a better tally.
#include "search/held_ties.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "rules/board.h"

namespace {

// Leaves' tallies in the order met, from a best of 0; leaf k is the k-th of them.
struct HeldTiesCase {
    const char*      name;
    std::vector<int> tallies;
    std::vector<int> compared_when_met;  // the leaves handed to compare while they were met
    std::vector<int> compared_at_end;    // and by the last settle
};

std::ostream& operator<<(std::ostream& out, const HeldTiesCase& c) {
    return out << c.name;
}

std::vector<int> repeated(int n, int tally) {
    return std::vector<int>(static_cast<std::size_t>(n), tally);
}

std::vector<int> joined(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> all;
    for (const std::vector<int>& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The leaves first .. first + n - 1.
std::vector<int> leaves(int first, int n) {
    std::vector<int> v;
    for (int k = first; k < first + n; ++k)
        v.push_back(k);
    return v;
}

class HeldTiesTable : public ::testing::TestWithParam<HeldTiesCase> {};

TEST_P(HeldTiesTable, ComparesTheTiesOfTheBestTallyInTheOrderMet) {
    const HeldTiesCase& c = GetParam();
    std::vector<Move>   moves(c.tallies.size());
    std::vector<int>    compared;
    const auto          compare = [&](const Move* m) {
        compared.push_back(static_cast<int>(m - moves.data()));
    };
    HeldTies ties(0);
    int      best = 0;
    for (std::size_t k = 0; k < c.tallies.size(); ++k) {
        const bool better = ties.offer(c.tallies[k], &moves[k], compare);
        EXPECT_EQ(better, c.tallies[k] > best) << "leaf " << k;
        best = better ? c.tallies[k] : best;
        EXPECT_EQ(ties.best(), best);
        EXPECT_LE(ties.count(), HeldTies::MAX);
    }
    EXPECT_EQ(compared, c.compared_when_met);
    compared.clear();
    ties.settle(compare);
    EXPECT_EQ(compared, c.compared_at_end);
    EXPECT_EQ(ties.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeldTiesTable,
    ::testing::Values(
        HeldTiesCase{"ThirtyOneTies", repeated(31, 0), {}, leaves(0, 31)},
        HeldTiesCase{"ThirtyTwoTiesFillTheList", repeated(32, 0), {}, leaves(0, 32)},
        HeldTiesCase{
            "TheThirtyThirdTieSettlesTheFirstThirtyTwo", repeated(33, 0), leaves(0, 32), {32}},
        HeldTiesCase{"ABetterTallyDropsTheTiesHeld",
                     joined({repeated(5, 0), {1}, repeated(3, 1)}),
                     {},
                     leaves(6, 3)},
        HeldTiesCase{"ABetterTallyAfterAFullListDropsTheRest",
                     joined({repeated(33, 0), {2}, repeated(2, 2)}), leaves(0, 32), leaves(34, 2)},
        HeldTiesCase{"WorseTalliesAreNeitherHeldNorCompared",
                     joined({{-1}, repeated(2, 0), {-3}, {0}}),
                     {},
                     {1, 2, 4}}),
    [](const ::testing::TestParamInfo<HeldTiesCase>& param) { return param.param.name; });

}  // namespace
