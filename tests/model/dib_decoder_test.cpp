// The bitmap decoder on files built byte for byte: every accepted encoding, and what each kind of
// broken file gives. The fixtures are in dib_fixtures.cpp.
#include <gtest/gtest.h>

#include <vector>

#include "tests/model/dib_test_support.h"

namespace {

using bitmap_test::BadCase;
using bitmap_test::badCases;
using bitmap_test::decode;
using bitmap_test::Decoded;
using bitmap_test::GoodCase;
using bitmap_test::goodCases;

class DecodesTo : public testing::TestWithParam<GoodCase> {};

TEST_P(DecodesTo, ExpectedPicture) {
  const GoodCase& c = GetParam();
  const Decoded d = decode(c.file);
  ASSERT_EQ(d.error, DibError::None) << bitmap_test::errorName(d.error);
  EXPECT_EQ(d.width, c.width);
  EXPECT_EQ(d.height, c.height);
  EXPECT_EQ(d.pixels, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Encodings, DecodesTo, testing::ValuesIn(goodCases()),
                         [](const testing::TestParamInfo<GoodCase>& info) {
                           return info.param.name;
                         });

class Refuses : public testing::TestWithParam<BadCase> {};

TEST_P(Refuses, WithItsReason) {
  const BadCase& c = GetParam();
  const Decoded d = decode(c.file);
  EXPECT_EQ(bitmap_test::errorName(d.error), bitmap_test::errorName(c.error));
  EXPECT_TRUE(d.pixels.empty());
}

INSTANTIATE_TEST_SUITE_P(BrokenFiles, Refuses, testing::ValuesIn(badCases()),
                         [](const testing::TestParamInfo<BadCase>& info) {
                           return info.param.name;
                         });

TEST(DecodeDib, NullBytesAreAnUnknownFormat) {
  DibError error = DibError::None;
  EXPECT_EQ(decodeDib(nullptr, 100, error), nullptr);
  EXPECT_EQ(error, DibError::UnknownFormat);
}

// Every prefix of a good file is refused or decoded, never read past (AddressSanitizer watches).
TEST(DecodeDib, EveryPrefixOfAFileIsSafe) {
  for (const auto& file : bitmap_test::prefixSourceFiles()) {
    for (size_t n = 0; n <= file.size(); ++n) {
      // A copy of exactly n bytes, so any read past it is a heap overflow.
      std::vector<uint8_t> prefix(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
      prefix.shrink_to_fit();
      const Decoded d = decode(prefix);
      if (d.error == DibError::None) {
        EXPECT_EQ(d.pixels.size(), size_t(d.width) * size_t(d.height) * 3);
      }
    }
  }
}

}  // namespace
