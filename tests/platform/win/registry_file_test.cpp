/*
 * Checks the text form of the registry in both directions. FormatRegistryFile turns a tree into a
 * header followed by key and value lines, or returns nothing when the text would be too large;
 * ParseRegistryFile reads such text into a tree, or returns false with a message. The tests
 * compare exact output, a round trip, tolerated hand edits and a table of faulty files, each of
 * which must leave the tree as it was.
 */
#include "win/registry_file.h"

#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "win/registry.h"

namespace {

// REG_DWORD data is stored as the number's four raw bytes in the machine's own order; the decimal
// form exists only in the file.
std::string Dword(std::uint32_t number) {
  std::string bytes(sizeof number, '\0');
  std::memcpy(bytes.data(), &number, sizeof number);
  return bytes;
}

TEST(RegistryFileTest, WritesOneLinePerKeyAndValue) {
  win::RegistryTree tree;
  // ProvideSubkey returns a reference into the tree, so values set through it belong to the tree
  // that is formatted below.
  win::RegistryKey& progid = tree.Root(win::RegistryHive::kClassesRoot).ProvideSubkey("Prog.ID");
  progid.SetValue("", win::REG_SZ, "C:\\Program Files\\app.exe");
  progid.ProvideSubkey("CLSID").SetValue("", win::REG_SZ, "{0001}");
  win::RegistryKey& prefs = tree.Root(win::RegistryHive::kCurrentUser).ProvideSubkey("Prefs");
  prefs.SetValue("Auto Load", win::REG_SZ, "1");
  prefs.SetValue("Count", win::REG_DWORD, Dword(10));
  // Quotes, percent signs, control characters and bytes such as \xE9 are written as % and two hex
  // digits, so '%' becomes %25 and a tab %09. Backslashes in values stay as they are.
  prefs.SetValue("Odd \"100%\"", win::REG_SZ, "caf\xE9\tline\n");

  // The unnamed value is written as @. A hive gets its line even when it is empty, as
  // HKEY_LOCAL_MACHINE does here.
  EXPECT_EQ(win::FormatRegistryFile(tree).value_or("<too large>"),
            "ZVXL registry 1\n"
            "[HKEY_CLASSES_ROOT]\n"
            "[HKEY_CLASSES_ROOT\\Prog.ID]\n"
            "@=sz:\"C:\\Program Files\\app.exe\"\n"
            "[HKEY_CLASSES_ROOT\\Prog.ID\\CLSID]\n"
            "@=sz:\"{0001}\"\n"
            "[HKEY_CURRENT_USER]\n"
            "[HKEY_CURRENT_USER\\Prefs]\n"
            "\"Auto Load\"=sz:\"1\"\n"
            "\"Count\"=dword:10\n"
            "\"Odd %22100%25%22\"=sz:\"caf%E9%09line%0A\"\n"
            "[HKEY_LOCAL_MACHINE]\n");
}

TEST(RegistryFileTest, ReadsBackWhatItWrites) {
  win::RegistryTree tree;
  std::string every_byte;
  // Runs from 1 to 255, leaving out NUL, so that each other byte has to survive both as a value
  // name and as data.
  for (int byte = 1; byte < 256; ++byte) every_byte += static_cast<char>(byte);
  // The name contains the characters the format itself uses: brackets, a percent sequence and
  // quotes. "%20" must come back as those three characters and not as a blank.
  win::RegistryKey& key = tree.Root(win::RegistryHive::kLocalMachine)
                              .ProvideSubkey("SOFTWARE")
                              .ProvideSubkey("Caf\xE9 [1] %20 \"q\"");
  key.SetValue("", win::REG_SZ, "");
  key.SetValue(every_byte, win::REG_SZ, every_byte);
  key.SetValue("max", win::REG_DWORD, Dword(4294967295u));
  // A key without values or subkeys has only its own line to survive by.
  key.ProvideSubkey("Empty");
  tree.Root(win::RegistryHive::kCurrentUser).SetValue("root value", win::REG_DWORD, Dword(0));

  win::RegistryTree read;
  std::string problem;
  ASSERT_TRUE(win::ParseRegistryFile(*win::FormatRegistryFile(tree), read, problem)) << problem;
  EXPECT_EQ(read, tree);
}

TEST(RegistryFileTest, ToleratesCommentsBlankLinesAndCarriageReturns) {
  win::RegistryTree tree;
  std::string problem;
  // The CR must be dropped from each line, and the backslash before ']' must not create a key with
  // an empty name.
  ASSERT_TRUE(
      win::ParseRegistryFile("ZVXL registry 1\r\n# edited by hand\r\n\r\n"
                             "[HKEY_CURRENT_USER\\A\\B\\]\r\n\"x\"=sz:\"1\"\r\n",
                             tree, problem))
      << problem;
  // The file has A, B and x, while the lookups use a, b and X: names match without regard to case.
  const win::RegistryKey* key = tree.Find({win::RegistryHive::kCurrentUser, {"a", "b"}});
  ASSERT_NE(key, nullptr);
  ASSERT_NE(key->FindValue("X"), nullptr);
  EXPECT_EQ(key->FindValue("X")->data, "1");
}

TEST(RegistryFileTest, RejectsAFaultyFileAndLeavesTheTreeAlone) {
  // The loop runs to i <= kMaxRegistryDepth, so the path is one key deeper than allowed.
  const std::string deep = [] {
    std::string path = "[HKEY_CURRENT_USER";
    for (std::size_t i = 0; i <= win::kMaxRegistryDepth; ++i) path += "\\k";
    return path + "]";
  }();
  // Each line is within every bound, but the parents it creates make 512 keys of it.
  const std::string many_keys = [] {
    std::string text = "ZVXL registry 1\n";
    // Each line starts with a different number, so none of its keys are shared with another line
    // and it adds kMaxRegistryDepth new ones. The <= adds one line beyond the quotient, which
    // pushes the total over kMaxRegistryKeys.
    for (std::size_t line = 0; line <= win::kMaxRegistryKeys / win::kMaxRegistryDepth; ++line) {
      text += "[HKEY_CURRENT_USER\\" + std::to_string(line);
      for (std::size_t i = 1; i < win::kMaxRegistryDepth; ++i) text += "\\k";
      text += "]\n";
    }
    return text;
  }();
  // The problem is only a fragment to look for in the message. In "unclosed name" the name runs on
  // to the next quote and is read as a=sz:, so what is missing is the '='. In "value twice" the
  // second name is A, which counts as the same name as a. 4294967296 is one more than 32 bits can
  // hold.
  struct Case {
    const char* name;
    std::string text;
    const char* problem;
  } cases[] = {
      {"empty", "", "the file is empty"},
      {"no header", "[HKEY_CURRENT_USER]\n", "line 1:"},
      {"newer version", "ZVXL registry 2\n", "line 1:"},
      {"value before a key", "ZVXL registry 1\n@=sz:\"x\"\n", "line 2: a value before"},
      {"unknown line", "ZVXL registry 1\nhello\n", "line 2: neither"},
      {"unknown hive", "ZVXL registry 1\n[HKEY_USERS\\x]\n", "line 2: not a key path"},
      {"key line unclosed", "ZVXL registry 1\n[HKEY_CURRENT_USER\n", "must end with ']'"},
      {"empty key name", "ZVXL registry 1\n[HKEY_CURRENT_USER\\a\\\\b]\n", "not a key path"},
      {"key name too long", "ZVXL registry 1\n[HKEY_CURRENT_USER\\" + std::string(256, 'k') + "]\n",
       "1 to 255 bytes"},
      {"escaped backslash in a key name", "ZVXL registry 1\n[HKEY_CURRENT_USER\\a%5Cb]\n",
       "no backslash"},
      {"too deep", "ZVXL registry 1\n" + deep + "\n", "too deep"},
      {"too many keys", many_keys, "make more than"},
      {"bad escape", "ZVXL registry 1\n[HKEY_CURRENT_USER]\n\"a\"=sz:\"%G1\"\n", "%-escape"},
      {"cut escape", "ZVXL registry 1\n[HKEY_CURRENT_USER]\n\"a\"=sz:\"%4\"\n", "%-escape"},
      {"unclosed name", "ZVXL registry 1\n[HKEY_CURRENT_USER]\n\"a=sz:\"1\"\n", "'=' expected"},
      {"no closing quote", "ZVXL registry 1\n[HKEY_CURRENT_USER]\n\"a\n", "no closing quote"},
      {"unknown type", "ZVXL registry 1\n[HKEY_CURRENT_USER]\n\"a\"=hex:01\n",
       "unknown value type"},
      {"stray quote", "ZVXL registry 1\n[HKEY_CURRENT_USER]\n\"a\"=sz:\"1\"2\"\n", "one quoted"},
      {"number too big", "ZVXL registry 1\n[HKEY_CURRENT_USER]\n\"a\"=dword:4294967296\n",
       "decimal"},
      {"negative number", "ZVXL registry 1\n[HKEY_CURRENT_USER]\n\"a\"=dword:-1\n", "decimal"},
      {"value twice", "ZVXL registry 1\n[HKEY_CURRENT_USER]\n\"a\"=sz:\"1\"\n\"A\"=sz:\"2\"\n",
       "line 4: a value listed twice"},
      {"value name too long",
       "ZVXL registry 1\n[HKEY_CURRENT_USER]\n\"" + std::string(win::kMaxValueNameBytes + 1, 'n') +
           "\"=sz:\"\"\n",
       "too long"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    win::RegistryTree tree;
    // Gives the tree something to lose: a parser that cleared it, or filled it before finding the
    // fault, would fail the comparison with the copy.
    tree.Root(win::RegistryHive::kCurrentUser).SetValue("kept", win::REG_SZ, "yes");
    const win::RegistryTree before = tree;
    std::string problem;
    EXPECT_FALSE(win::ParseRegistryFile(c.text, tree, problem));
    EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    EXPECT_EQ(tree, before);
  }
}

// Key lines repeat their whole path, so a small tree of deep keys with long names formats to far
// more than a file may hold: formatting stops at the bound instead of building it all.
TEST(RegistryFileTest, FormattingStopsAtTheFilesBound) {
  win::RegistryTree tree;
  win::RegistryKey* key = &tree.Root(win::RegistryHive::kCurrentUser);
  // Each name is the level's number plus 250 letters, so the line for level n carries n such names
  // and the total length grows with the square of the depth.
  for (std::size_t depth = 0; depth < win::kMaxRegistryDepth; ++depth) {
    key = &key->ProvideSubkey(std::to_string(depth) + std::string(250, 'k'));
  }
  EXPECT_FALSE(win::FormatRegistryFile(tree).has_value());
}

}  // namespace
