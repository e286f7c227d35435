/*
 * Checks the calls that read and write INI-style files: lookups, buffer limits, listings, numbers,
 * edits in place and refusals. Before each test SetUp writes kRendition to rendition.cfg in the
 * home folder; a test then goes through the API and, where bytes matter, compares the raw file
 * using Contents. Put and Contents work in binary mode, so line ends reach the comparison
 * unchanged.
 */
#include "win/profile.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "win/home.h"
#include "win/last_error.h"

namespace {

namespace fs = std::filesystem;

// The blanks around the first '=' and after Valtrane are part of the fixture: reads must drop
// them, while writes to other lines must keep them.
constexpr const char* kRendition =
    "; written by the installer\n"
    "[Rendition]\n"
    "Base Rendition Company = Valtrane \n"
    "Base Rendition Name=\"Zorvane for Excel\"\n"
    "Empty=\n"
    "\n"
    "[Other]\n"
    "Key=other\n";

class ProfileTest : public ::testing::Test {
protected:
  void SetUp() override { Put(kRendition); }

  // The temporary stream closes at the end of the statement, so the text is in the file before the
  // next call opens it. Opening it also discards the former contents.
  void Put(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }

  std::string Contents() const {
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Also checks on each call that the returned count leaves out the terminating NUL.
  std::string Get(const char* section, const char* key, const char* fallback) const {
    char buffer[256];
    const std::uint32_t count =
        win::GetPrivateProfileString(section, key, fallback, buffer, sizeof buffer, file());
    EXPECT_EQ(count, std::strlen(buffer));
    return buffer;
  }

  const char* file() const { return path_str_.c_str(); }

  fs::path path_ = fs::path(win::HomeFolder()) / "rendition.cfg";
  // Must stay below path_, because members are initialised in declaration order and this one is
  // built from it. The pointer from file() stays valid as long as this string is unchanged.
  std::string path_str_ = path_.string();
};

TEST_F(ProfileTest, ReadsValuesWithoutRegardToCase) {
  struct Case {
    const char* section;
    const char* key;
    const char* fallback;
    const char* expected;
  } cases[] = {
      {"Rendition", "Base Rendition Company", "", "Valtrane"},
      {"RENDITION", "base rendition company", "", "Valtrane"},
      {"Rendition", "Base Rendition Name", "", "Zorvane for Excel"},  // quotes removed
      {"Rendition", "Empty", "unused", ""},
      {"Rendition", "Missing", "fallback", "fallback"},
      {"Missing", "Key", "fallback  ", "fallback"},  // trailing blanks of a fallback dropped
      {"Missing", "Key", nullptr, ""},
      {"other", "KEY", "", "other"},
  };
  for (const Case& c : cases) {
    // Section and key must not be null in this table, since a std::string cannot be built from a
    // null pointer. Only the fallback may be null, and it then reads as empty.
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(Get(c.section, c.key, c.fallback), c.expected);
  }
  // A missing key still yields the fallback; only the last error shows that it was not found.
  // Resetting the error first keeps an older code from satisfying the check.
  win::SetLastError(win::ERROR_SUCCESS);
  Get("Rendition", "Missing", "");
  EXPECT_EQ(win::GetLastError(), win::ERROR_FILE_NOT_FOUND);
}

TEST_F(ProfileTest, CutsTextToTheBuffer) {
  // The size counts the NUL and the result does not: size 4 gives "Val" and 3, and 9 is the
  // smallest size that holds all 8 letters of Valtrane.
  struct Case {
    std::uint32_t size;
    std::uint32_t count;
    const char* text;
  } cases[] = {
      {1, 0, ""}, {4, 3, "Val"}, {8, 7, "Valtran"}, {9, 8, "Valtrane"}, {100, 8, "Valtrane"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    char buffer[100];
    EXPECT_EQ(win::GetPrivateProfileString("Rendition", "Base Rendition Company", "", buffer,
                                           c.size, file()),
              c.count);
    EXPECT_STREQ(buffer, c.text);
  }
  // With size 0 there is no room even for the NUL, so nothing may be written.
  char untouched = 'x';
  EXPECT_EQ(win::GetPrivateProfileString("Rendition", "Empty", "", &untouched, 0, file()), 0u);
  EXPECT_EQ(untouched, 'x');
}

TEST_F(ProfileTest, ListsSectionsAndKeysAsNulSeparatedNames) {
  char buffer[64];
  // A null section lists the section names; a section with a null key lists its keys.
  std::uint32_t count = win::GetPrivateProfileString(nullptr, nullptr, "", buffer, 64, file());
  // The count leaves out only the final NUL: 10 + 6 = 16 for the two names with their own NULs, so
  // count + 1 is 17. The explicit length is needed because a plain literal would end at its first
  // NUL.
  EXPECT_EQ(std::string(buffer, count + 1), std::string("Rendition\0Other\0\0", 17));
  count = win::GetPrivateProfileString("rendition", nullptr, "", buffer, 64, file());
  EXPECT_EQ(std::string(buffer, count + 1),
            std::string("Base Rendition Company\0Base Rendition Name\0Empty\0\0", 50));

  // A list that does not fit is cut, still ends with two NULs, and answers size - 2.
  count = win::GetPrivateProfileString(nullptr, nullptr, "", buffer, 8, file());
  // Size 8 less two NULs leaves 6 characters, which cuts Rendition to "Rendit" in the middle of
  // the name.
  EXPECT_EQ(count, 6u);
  EXPECT_EQ(std::string(buffer, 8), std::string("Rendit\0\0", 8));

  EXPECT_EQ(win::ProfileSectionNames(path_str_), (std::vector<std::string>{"Rendition", "Other"}));
  EXPECT_EQ(win::ProfileKeyNames(path_str_, "OTHER"), std::vector<std::string>{"Key"});
}

TEST_F(ProfileTest, ReadsNumbers) {
  Put("[N]\nplain=12\ntrailing=  7abc\nwords=abc\nnegative=-5\n");
  // Leading blanks are skipped and digits are read up to the first other character, so "  7abc"
  // gives 7. Text without digits gives 0, not the fallback 99, and -5 wraps to 4294967291.
  struct Case {
    const char* key;
    std::uint32_t expected;
  } cases[] = {
      {"plain", 12}, {"trailing", 7}, {"words", 0}, {"negative", 0u - 5u}, {"missing", 99}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(win::GetPrivateProfileInt("n", c.key, 99, file()), c.expected);
  }
}

TEST_F(ProfileTest, AMissingFileAnswersTheFallback) {
  fs::remove(path_);
  EXPECT_EQ(Get("Rendition", "Base Rendition Company", "none"), "none");
  // The fallback -1 comes back as an unsigned number, hence 0xFFFFFFFF.
  EXPECT_EQ(win::GetPrivateProfileInt("Rendition", "x", -1, file()), 0xFFFFFFFFu);
  EXPECT_EQ(win::ReadProfileText(path_str_, "Rendition", "x", "fallback"), "fallback");
  // Removing a section from a file that does not exist succeeds, and must not create the file.
  EXPECT_TRUE(win::WritePrivateProfileString("Rendition", nullptr, nullptr, file()));
  EXPECT_FALSE(fs::exists(path_));
}

TEST_F(ProfileTest, WritesKeepEverythingElseInPlace) {
  // A new key goes after the last entry of its section, ahead of the blank line that separates it
  // from the next one.
  ASSERT_TRUE(win::WritePrivateProfileString("rendition", "Added", "1", file()));
  // Only the value is replaced; the key keeps the spelling in the file, Empty, whatever case the
  // caller used.
  ASSERT_TRUE(win::WritePrivateProfileString("Rendition", "EMPTY", "now set", file()));
  ASSERT_TRUE(win::WritePrivateProfileString("New Section", "k", "v", file()));
  EXPECT_EQ(Contents(),
            "; written by the installer\n"
            "[Rendition]\n"
            "Base Rendition Company = Valtrane \n"
            "Base Rendition Name=\"Zorvane for Excel\"\n"
            "Empty=now set\n"
            "Added=1\n"
            "\n"
            "[Other]\n"
            "Key=other\n"
            "\n"
            "[New Section]\n"
            "k=v\n");

  // A null value removes the key's line.
  ASSERT_TRUE(win::WritePrivateProfileString("Rendition", "base rendition name", nullptr, file()));
  // A null key removes the whole section up to the next header, including the blank line that
  // followed it, so a single blank line remains before [New Section].
  ASSERT_TRUE(win::WritePrivateProfileString("OTHER", nullptr, nullptr, file()));
  EXPECT_EQ(Contents(),
            "; written by the installer\n"
            "[Rendition]\n"
            "Base Rendition Company = Valtrane \n"
            "Empty=now set\n"
            "Added=1\n"
            "\n"
            "[New Section]\n"
            "k=v\n");
}

TEST_F(ProfileTest, KeepsWindowsLineEnds) {
  Put("[A]\r\nx=1\r\n");
  // The added line takes over the file's CR LF ending, and the read below shows that the CR is not
  // part of the value.
  ASSERT_TRUE(win::WritePrivateProfileString("A", "y", "2", file()));
  EXPECT_EQ(Contents(), "[A]\r\nx=1\r\ny=2\r\n");
  EXPECT_EQ(Get("A", "x", ""), "1");
}

// A file of LF lines keeps every byte of the lines a write does not change, a stray CR included.
TEST_F(ProfileTest, KeepsTheBytesOfLinesItDoesNotChange) {
  Put("[A]\nx=1\r\ny=2\n");
  ASSERT_TRUE(win::WritePrivateProfileString("A", "y", "3", file()));
  EXPECT_EQ(Contents(), "[A]\nx=1\r\ny=3\n");
  EXPECT_EQ(Get("A", "x", ""), "1");
}

TEST_F(ProfileTest, RefusesWritesThatWouldBreakTheFile) {
  // Any of these would change the meaning of the file when read back. The value "v\r\n[B]", for
  // example, would open a new section B.
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {nullptr, "k", "v"}, {"A]", "k", "v"},  {"", "k", "v"},  {"A\nB", "k", "v"},
      {"A", "k=x", "v"},   {"A", "k\n", "v"}, {"A", " ", "v"}, {"A", "k", "v\r\n[B]"},
      // Names that would not read back: a key taken for a section or a comment, outer blanks.
      {"A", "[K", "v"},    {"A", ";K", "v"},  {"A", " K", "v"}, {"A", "K\t", "v"},
      {" A", "k", "v"},    {"A ", "k", "v"},  {"\tA", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    // Here the section may be null, so it is replaced before it reaches the trace.
    SCOPED_TRACE(c.section ? c.section : "(null)");
    win::SetLastError(win::ERROR_SUCCESS);
    EXPECT_FALSE(win::WritePrivateProfileString(c.section, c.key, c.value, file()));
    EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_PARAMETER);
  }
  // Compares the whole file, so even a partial write by one of the refused calls would show.
  EXPECT_EQ(Contents(), kRendition);

  // The parent folder does not exist, and a write reports that instead of creating it.
  const std::string nowhere = (path_.parent_path() / "missing" / "x.cfg").string();
  EXPECT_FALSE(win::WritePrivateProfileString("A", "k", "v", nowhere.c_str()));
  EXPECT_EQ(win::GetLastError(), win::ERROR_PATH_NOT_FOUND);
}

TEST_F(ProfileTest, LeavesAnOversizedFileAlone) {
  // The file exceeds the limit by the 8 bytes of its first two lines. The filler is a single
  // comment line, so nothing but the size stands in the way of reading x.
  const std::string big = "[A]\nx=1\n" + std::string(win::kMaxProfileFileBytes, ';');
  Put(big);
  // A read treats the oversized file as unreadable and answers the fallback, while the write is
  // refused rather than saving a shortened copy.
  EXPECT_EQ(Get("A", "x", "fallback"), "fallback");
  EXPECT_FALSE(win::WritePrivateProfileString("A", "x", "2", file()));
  EXPECT_EQ(win::GetLastError(), win::ERROR_FILE_TOO_LARGE);
  EXPECT_EQ(Contents(), big);
}

TEST_F(ProfileTest, ABareFileNameLivesInTheHomeFolder) {
  ASSERT_TRUE(win::WritePrivateProfileString("S", "k", "v", "bare.ini"));
  EXPECT_TRUE(fs::exists(fs::path(win::HomeFolder()) / "bare.ini"));
  EXPECT_EQ(win::ReadProfileText("bare.ini", "s", "K", ""), "v");
}

// A home file is opened and replaced as every home file is: a link in its place is not followed,
// for reading or writing, and the file it points at is left alone.
TEST_F(ProfileTest, ABareFileNameThatIsALinkIsNeitherReadNorWritten) {
  const fs::path link = fs::path(win::HomeFolder()) / "linked.ini";
  // The link leads to a usable file with Key=other, so following it would answer "other" instead
  // of "none".
  fs::create_symlink(path_, link);
  EXPECT_EQ(win::ReadProfileText("linked.ini", "Other", "Key", "none"), "none");
  EXPECT_FALSE(win::WritePrivateProfileString("Other", "Key", "changed", "linked.ini"));
  EXPECT_EQ(win::GetLastError(), win::ERROR_ACCESS_DENIED);
  // The refused write must not have swapped the link for a regular file either.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Contents(), kRendition);
}

}  // namespace
