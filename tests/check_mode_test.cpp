/*
 * Pins down three text-facing helpers: the ply at which a solution leaves the intended line, the
 * Japanese verdict built from the solutions found, and the decoding of record bytes by content and
 * file extension. Move lists are written as USI text and parsed from the initial position by one
 * shared helper.
 */
#include "app/check_mode.h"

#include <gtest/gtest.h>

#include "app/record_intake.h"
#include "shogi/notation.h"
#include "support/errors.h"

namespace quenlor {
namespace {

Solution line(const std::string& usi) {
  const auto r = shogi::read_usi_record("position startpos moves " + usi);
  // EXPECT_TRUE records the offending text but does not stop; for a rejected line std::get then
  // throws std::bad_variant_access, so the test cannot go on with an empty solution.
  EXPECT_TRUE(std::holds_alternative<shogi::GameRecord>(r)) << usi;
  return std::get<shogi::GameRecord>(r).moves;
}

TEST(CheckModeTest, DepartureIsTheFirstPlyThatDiffers) {
  const Solution intended = line("7g7f 3c3d 2g2f 8c8d");
  EXPECT_EQ(departure_ply(intended, intended), std::nullopt);
  EXPECT_EQ(departure_ply(intended, line("2g2f 3c3d 7g7f 8c8d")), 1);
  EXPECT_EQ(departure_ply(intended, line("7g7f 8c8d 2g2f 3c3d")), 2);
  // Plies count from 1, so with four matching moves the extra fifth one gives 5.
  EXPECT_EQ(departure_ply(intended, line("7g7f 3c3d 2g2f 8c8d 5i5h")), 5);
}

TEST(CheckModeTest, VerdictCountsTheSolutionsBesideTheIntendedOne) {
  const Solution intended = line("7g7f 3c3d 2g2f 8c8d");
  const Solution other = line("2g2f 3c3d 7g7f 8c8d");
  const Solution third = line("7g7f 8c8d 2g2f 3c3d");
  const struct {
    std::vector<Solution> solutions;
    bool all_found;
    const char* text;
  } cases[] = {
      {{intended}, true, "作意手順が唯一の解です。"},
      {{other, intended, third}, true, "余詰があります：作意手順のほかに2通りの解があります。"},
      {{intended, other}, false, "余詰があります：作意手順のほかに少なくとも1通りの解があります。"},
      // LIMIT reached before the intended line was met: every listed one is another.
      {{other, third}, false, "余詰があります：作意手順のほかに少なくとも2通りの解があります。"},
  };
  // The intended line is left out of the count wherever it stands: three solutions with it in the
  // middle give 2.
  for (const auto& c : cases) EXPECT_EQ(check_verdict_text(intended, c.solutions, c.all_found), c.text);
}

TEST(RecordIntakeTest, DecodingFollowsTheBytesAndTheExtension) {
  const std::string kif = "   1 ７六歩(77)\n";
  const std::string sjis = "   1 \x82\x56\x98\x5a\x95\xe0(77)\n";  // the same line in Shift_JIS
  EXPECT_EQ(decode_record_text(sjis, "r.kif"), kif);
  EXPECT_EQ(decode_record_text(kif, "r.kif"), kif);  // UTF-8 that is no Shift_JIS
  EXPECT_EQ(decode_record_text(kif, "r.kifu"), kif);
  EXPECT_EQ(decode_record_text("\xEF\xBB\xBF" + kif, "r.kif"), kif);  // the byte order mark dropped
  EXPECT_EQ(decode_record_text("position startpos", "r.usi"), "position startpos");
  EXPECT_THROW(decode_record_text(sjis, "r.kifu"), InputError);  // a KIFU file is UTF-8
  // 0x20 cannot follow 0x81 in Shift_JIS, and 0x81 cannot start a UTF-8 character, so both
  // readings fail.
  EXPECT_THROW(decode_record_text("\x81\x20", "r.kif"), InputError);
}

}  // namespace
}  // namespace quenlor
