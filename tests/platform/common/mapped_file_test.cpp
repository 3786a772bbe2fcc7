// Whole-file read-only mappings, as every system makes them: every byte, nothing for what is no
// file or is empty, and the mapping handed over by a move.
#include <gtest/gtest.h>

#include <cstdio>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "tools/writers/byte_writer.h"

namespace {

// An empty file (the writer is given no bytes to write).
bool writeEmptyFile(const char* path) {
  std::FILE* f = std::fopen(path, "wb");
  return f != nullptr && std::fclose(f) == 0;
}

using platform::MappedFile;

TEST(MappedFile, MapsEveryByteOfAFile) {
  const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5, 0, 255};
  ASSERT_TRUE(writers::writeFileBytes("mapped_seven.bin", bytes));
  MappedFile file("mapped_seven.bin");
  ASSERT_TRUE(file.isOpen());
  ASSERT_EQ(file.size(), bytes.size());
  EXPECT_EQ(std::vector<uint8_t>(file.data(), file.data() + file.size()), bytes);
}

struct UnmappableCase {
  const char* name;
  const char* path;
};

class Unmappable : public testing::TestWithParam<UnmappableCase> {};

TEST_P(Unmappable, IsNotOpen) {
  ASSERT_TRUE(writeEmptyFile("mapped_empty.bin"));
  MappedFile file(GetParam().path);
  EXPECT_FALSE(file.isOpen());
  EXPECT_EQ(file.data(), nullptr);
  EXPECT_EQ(file.size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Files, Unmappable,
                         testing::Values(UnmappableCase{"Missing", "no_such_file.bin"},
                                         UnmappableCase{"Empty", "mapped_empty.bin"},
                                         UnmappableCase{"Directory", "."},
                                         UnmappableCase{"Null", nullptr}),
                         [](const testing::TestParamInfo<UnmappableCase>& info) {
                           return info.param.name;
                         });

TEST(MappedFile, MovingHandsOverTheMapping) {
  ASSERT_TRUE(writers::writeFileBytes("mapped_two.bin", {7, 8}));
  MappedFile first("mapped_two.bin");
  const uint8_t* bytes = first.data();
  MappedFile second(std::move(first));
  // Checking the moved-from file is empty is the point here.
  // NOLINTNEXTLINE(bugprone-use-after-move,clang-analyzer-cplusplus.Move)
  EXPECT_FALSE(first.isOpen());
  ASSERT_TRUE(second.isOpen());
  EXPECT_EQ(second.data(), bytes);
  MappedFile third;
  third = std::move(second);
  // NOLINTNEXTLINE(bugprone-use-after-move,clang-analyzer-cplusplus.Move): as above
  EXPECT_FALSE(second.isOpen());
  EXPECT_EQ(third.data()[1], 8);
}

}  // namespace
