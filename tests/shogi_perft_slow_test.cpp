/*
 * Walks the legal move tree to a fixed depth from each position and compares the number of lines
 * found with a known total. One wrong move anywhere in the generator or in making and unmaking
 * moves tends to shift these totals.
 */
#include <gtest/gtest.h>

#include "shogi/perft.h"
#include "shogi_test_util.h"

namespace shogi::testing {
namespace {

// The deepest published counts: seconds each in a release build.
TEST(PerftSlowTest, PublishedCountsAtFullDepth) {
  // The expected count does not depend on `bulk`; the flag is only handed on to perft.
  const struct {
    const char* sfen;
    int depth;
    uint64_t count;
    bool bulk;
  } cases[] = {
      {INITIAL, 5, 19861490, false},
      {INITIAL, 6, 547581517, true},
      {"l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1", 4, 516925165, true},
      {"R8/2K1S1SSk/4B4/9/9/9/9/9/1L1L1L3 b RBGSNLP3g3n17p 1", 3, 53393368, true},
      {"9/9/9/3k5/9/5K3/9/9/9 b RB2G2S2N2L9Prb2g2s2n2l9p 1", 3, 112911856, true},
      {"l7l/3s5/prnp2kp1/2p1Gppnp/1P7/PnPP1P3/3BP2PP/1S1G5/LN1K1G1+rL b SBG3ps 91", 4, 129175973, true},
      {"8l/1l+R2P3/p2pBG1pp/kps1p4/Nn1P2G2/P1P1P2PP/1PS6/1KSG3+r1/LN2+p3L w Sbgn3p 124", 4, 207741677, true},
  };
  for (const auto& c : cases) {
    Position pos = position(c.sfen);
    EXPECT_EQ(perft(pos, c.depth, c.bulk), c.count) << c.sfen << " depth " << c.depth;
  }
}

}  // namespace
}  // namespace shogi::testing
