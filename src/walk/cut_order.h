#pragma once
// Two cuts of one child whose prunes are counted alike (either way a side-bound prune): the
// verdict is their OR whatever the order, so the one to ask first is the one that saves the most
// work. That depends on the problem: in a long check most children are cut by the quiet steps,
// which cost a fifth of the matching bound; in a random complete search almost none are. So the
// order is learnt as the search goes, from a sample of the children on which both are asked.

#include <cstdint>

namespace quenlor {

class CutOrder {
 public:
  enum class Rule { LEARNT, CHEAP_FIRST, DEAR_FIRST };

  // Tests fix the order to show that it changes nothing but the work.
  void fix(Rule rule) { rule_ = rule; }

  // Whether the next child is one of the sample: both cuts are asked of it.
  bool sample_due() { return rule_ == Rule::LEARNT && ++children_ % SAMPLE_EVERY == 0; }
  // What the two cuts said of a sampled child.
  void sampled(bool cheap_cuts, bool dear_cuts) {
    cheap_cuts_ += cheap_cuts;
    dear_cuts_ += dear_cuts;
    if (++samples_ < SAMPLES) return;
    // Asking the cheap cut first costs cheap + (1 - p_cheap) dear, the other order dear +
    // (1 - p_dear) cheap: the cheap one goes first when p_cheap * dear > p_dear * cheap.
    cheap_first_ = cheap_cuts_ * DEAR_OVER_CHEAP > dear_cuts_;
    samples_ = cheap_cuts_ = dear_cuts_ = 0;
  }
  bool cheap_first() const { return rule_ == Rule::LEARNT ? cheap_first_ : rule_ == Rule::CHEAP_FIRST; }

 private:
  static constexpr uint32_t SAMPLE_EVERY = 64;
  static constexpr uint32_t SAMPLES = 32;  // the order is chosen again after this many
  static constexpr uint32_t DEAR_OVER_CHEAP = 4;  // the cost ratio, roughly, as measured

  Rule rule_ = Rule::LEARNT;
  uint32_t children_ = 0, samples_ = 0, cheap_cuts_ = 0, dear_cuts_ = 0;
  bool cheap_first_ = false;
};

}  // namespace quenlor
