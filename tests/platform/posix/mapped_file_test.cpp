// Windows-style file names on a POSIX system: backslashes are the separators they stand for.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/files.h"

namespace {

TEST(NativePath, BackslashesBecomeSeparators) {
  const std::pair<const char*, std::string> cases[] = {
      {"data\\trees\\pine.bmp", "data/trees/pine.bmp"},
      {"pine.bmp", "pine.bmp"},
      {"a/b\\c", "a/b/c"},
      {"", ""},
      {nullptr, ""},
  };
  for (const auto& [windowsName, expected] : cases) {
    EXPECT_EQ(platform::nativePath(windowsName), expected) << (windowsName ? windowsName : "null");
  }
}

}  // namespace
