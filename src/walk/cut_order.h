#pragma once
// Two cuts of one child whose prunes are counted alike (either way a side-bound prune): the
// verdict is their OR whatever the order, so the one to ask first is the one that saves the most
// work. That depends on the problem: in a long check most children are cut by the quiet steps,
// which cost a fifth of the matching bound; in a random complete search almost none are. So the
// order is learnt as the search goes, from a sample of the children on which the cheap one is
// asked first.

#include <cstdint>

namespace quenlor {

class CutOrder {
 public:
  enum class Rule { LEARNT, CHEAP_FIRST, DEAR_FIRST };

  // Tests fix the order to show that it changes nothing but the work.
  void fix(Rule rule) {
    learning_ = rule == Rule::LEARNT;
    cheap_first_ = rule == Rule::CHEAP_FIRST;
  }

  // Whether the next child is one of the sample: the cheap cut is asked of it first whatever
  // the order.
  bool sample_due() { return learning_ && ++children_ % SAMPLE_EVERY == 0; }
  // What the cheap cut said of a sampled child.
  void sampled(bool cheap_cuts) {
    cheap_cuts_ += cheap_cuts;
    if (++samples_ < SAMPLES) return;
    // The cheap cut first costs it on every child, and the dear one, which also judges many
    // children before their move is made, then waits for the made child: that pays when the
    // cheap one cuts at least half of them (it costs about a fifth of the other).
    cheap_first_ = 2 * cheap_cuts_ >= SAMPLES;
    samples_ = cheap_cuts_ = 0;
  }
  // Asked of every child judged: one load.
  bool cheap_first() const { return cheap_first_; }

 private:
  static constexpr uint32_t SAMPLE_EVERY = 64;
  static constexpr uint32_t SAMPLES = 32;  // the order is chosen again after this many

  bool learning_ = true;
  bool cheap_first_ = false;
  uint32_t children_ = 0, samples_ = 0, cheap_cuts_ = 0;
};

}  // namespace quenlor
