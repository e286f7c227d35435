/*
 * Checks how a file is found along a colon-separated folder list and how the result tells a path
 * length, the room needed or a miss.
 */
#include "win/search_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/scoped_home.h"

namespace {

TEST(SearchPath, FindsAFileAlongTheGivenFoldersAndAnswersTheRoomItNeeds) {
  zvtest::ScopedHome home;
  const std::filesystem::path second = home.path() / "second";
  std::filesystem::create_directories(second);
  std::ofstream(second / "a.tlr") << "x";
  // The first folder is not created here, so the search has to pass over it.
  const std::string folders = (home.path() / "first").string() + ":" + second.string();
  const std::string expected = (second / "a.tlr").string();

  char buffer[512] = {};
  char* file_part = nullptr;
  ASSERT_EQ(win::SearchPath(folders.c_str(), "a.tlr", sizeof buffer, buffer, &file_part),
            expected.size());
  EXPECT_EQ(std::string(buffer), expected);
  EXPECT_STREQ(file_part, "a.tlr");
  EXPECT_EQ(win::SearchPath(folders.c_str(), expected.c_str(), sizeof buffer, buffer, nullptr),
            expected.size());

  char small[4] = "abc";
  // Success excludes the NUL but this answer counts it, so a result above the capacity means
  // nothing was copied.
  EXPECT_EQ(win::SearchPath(folders.c_str(), "a.tlr", sizeof small, small, nullptr),
            expected.size() + 1);
  EXPECT_STREQ(small, "abc");
  EXPECT_EQ(win::SearchPath(folders.c_str(), "b.tlr", sizeof buffer, buffer, nullptr), 0u);
}

}  // namespace
