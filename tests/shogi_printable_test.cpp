#include <gtest/gtest.h>

#include <string>

#include "shogi/printable.h"

namespace shogi {
namespace {

using namespace std::string_literals;

TEST(PrintableTextTest, KeepsCharactersAndEscapesControlsAndStrayBytes) {
  const struct {
    std::string text;
    const char* shown;
  } cases[] = {
      {"7g7f", "7g7f"},
      {"歩ｱＰ　x", "歩ｱＰ　x"},
      {"a\x1b[2Jb", "a<U+001B>[2Jb"},
      {"out.\0txt"s, "out.<U+0000>txt"},
      {"tab\there\n", "tab<U+0009>here<U+000A>"},
      {"\x7f", "<U+007F>"},
      {"\xC2\x9B[1m", "<U+009B>[1m"},  // the eight-bit CSI is a control too
      {"\xC2\xA0", "\xC2\xA0"},        // a no-break space is not
      {"\xE6\xAD", "<0xE6><0xAD>"},    // a character cut short
      {"\xE6z", "<0xE6>z"},
      {"\xFF\xFE", "<0xFF><0xFE>"},
      {"\xED\xA0\x80", "<0xED><0xA0><0x80>"},  // a surrogate is not UTF-8
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(printable_text(c.text), c.shown) << c.text;
}

TEST(PrintableTextTest, CharacterAtTakesWholeSequences) {
  const std::string text = "a歩\xE6z";
  EXPECT_EQ(character_at(text, 0), "a");
  EXPECT_EQ(character_at(text, 1), "歩");
  EXPECT_EQ(character_at(text, 4), "\xE6");
  EXPECT_EQ(character_at(text, 5), "z");
  EXPECT_EQ(character_at(text, 6), "");
}

}  // namespace
}  // namespace shogi
