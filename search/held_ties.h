// search/held_ties.h - the leaves of a depth-2 node whose tallies tie the best leaf's.
#pragma once

struct Move;

// Leaves whose tally ties the best leaf's, met since it became the best, in the order met.
// Which of them the node keeps is decided by the float scores, but a leaf with a better tally
// met later makes them all worse: they are compared only when that can no longer happen, or
// when as many are held as there is room for. Compared in the order met, each with the best
// so far, they leave the first of the highest float score the best, as comparing each when it
// was met would.
class HeldTies {
  public:
    static constexpr int MAX = 32;

    // best: the tally of the best leaf so far, in twentieths (that of the bound at first).
    explicit HeldTies(int best) : best_(best) {}

    [[nodiscard]] int best() const { return best_; }
    [[nodiscard]] int count() const { return count_; }

    // A leaf's tally is met. A better one becomes the best, and the ties held are dropped: it
    // is worse than any of them. A tie is held, once the held ones are compared (by compare,
    // each in the order met) when there is no room for it. True when the tally is better.
    template <class Compare> bool offer(int twentieths, const Move* move, Compare&& compare) {
        if (twentieths > best_) {
            best_  = twentieths;
            count_ = 0;
            return true;
        }
        if (twentieths == best_) {
            if (count_ == MAX)
                settle(compare);
            moves_[count_++] = move;
        }
        return false;
    }

    // Hands every held tie to compare in the order met; then none is held.
    template <class Compare> void settle(Compare&& compare) {
        for (int k = 0; k < count_; ++k)
            compare(moves_[k]);
        count_ = 0;
    }

  private:
    int         best_;
    int         count_ = 0;
    const Move* moves_[MAX];
};
