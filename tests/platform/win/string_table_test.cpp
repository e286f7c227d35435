/*
 * Checks string lookup by id across modules, and the filling of placeholders in the strings found.
 * Module states take part as soon as they are constructed and drop out when destroyed. A lookup
 * asks the current module first and then the program and its chained libraries, and a scoped
 * switch changes which module is current.
 */
#include "win/string_table.h"

#include <gtest/gtest.h>

#include <array>

#include "win/error_codes.h"
#include "win/last_error.h"
#include "win/module_state.h"

namespace win {
namespace {

constexpr StringResource kProgramStrings[] = {
    {7, "program 7"},
    {61448, "About %1"},
    {61476, "Unable to save file %1. Reason: %2"},
};
// Id 17 appears twice, and the tests expect the first entry to win.
constexpr StringResource kNodeStrings[] = {
    {7, "Unable to uncompress the cube."},
    {17, "nodes 17"},
    {17, "duplicate 17"},
};
constexpr StringResource kDialogStrings[] = {
    {7, "dialogs 7"},
    {52, "Zorvane for Excel"},
};

// A server program with a library that switches and a library that joins the chain.
class StringTables : public ::testing::Test {
protected:
  // Stays the current module while the two libraries are constructed after it.
  ModuleState program_{"ZVXLSrv", kProgramStrings, ModuleRole::Program};
  ModuleState nodes_{"ZVXNodes", kNodeStrings, ModuleRole::Library};
  ModuleState dialogs_{"ZVXDlgs", kDialogStrings, ModuleRole::ChainedLibrary};
};

TEST_F(StringTables, LookupStartsInTheCurrentModuleThenFollowsTheChain) {
  struct Case {
    std::uint32_t id;
    const char* from_program;
    const char* from_nodes;
  };
  const Case cases[] = {
      {7, "program 7", "Unable to uncompress the cube."},
      {17, "", "nodes 17"},  // a switching library's strings are its own
      {52, "Zorvane for Excel", "Zorvane for Excel"},
      {61448, "About %1", "About %1"},
      {99, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(LoadString(c.id), c.from_program);
    // Lasts until the end of this pass, so the next case starts in the program again.
    ModuleStateSwitch in_nodes(nodes_);
    EXPECT_EQ(LoadString(c.id), c.from_nodes);
  }
}

TEST_F(StringTables, SwitchesNestAndRestore) {
  EXPECT_EQ(CurrentModuleState(), &program_);
  {
    ModuleStateSwitch outer(nodes_);
    EXPECT_EQ(CurrentModuleState(), &nodes_);
    {
      ModuleStateSwitch inner(program_);
      EXPECT_EQ(CurrentModuleState(), &program_);
    }
    EXPECT_EQ(CurrentModuleState(), &nodes_);
  }
  EXPECT_EQ(CurrentModuleState(), &program_);
}

TEST_F(StringTables, UnloadedModuleTakesItsStringsAlong) {
  auto chained = std::make_unique<ModuleState>(
      "ZVXDT", std::array<StringResource, 1>{{{200, "drill"}}}, ModuleRole::ChainedLibrary);
  EXPECT_EQ(LoadString(200), "drill");
  // Destroying the state is all it takes to remove its strings from the lookup.
  chained.reset();
  EXPECT_EQ(LoadString(200), "");
}

TEST_F(StringTables, CopyIntoABufferTruncatesAndTerminates) {
  // "program 7" has 9 characters.
  struct Case {
    std::int32_t size;
    std::int32_t count;
    const char* copied;
  };
  // The size includes the NUL and the count does not: with 9, eight characters are copied.
  const Case cases[] = {
      {64, 9, "program 7"},
      {10, 9, "program 7"},
      {9, 8, "program "},
      {1, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    char buffer[64];
    // Without the filler, a missing NUL could go unnoticed.
    std::fill(std::begin(buffer), std::end(buffer), 'x');
    EXPECT_EQ(LoadString(7, buffer, c.size), c.count);
    EXPECT_STREQ(buffer, c.copied);
  }
}

TEST_F(StringTables, NothingIsWrittenWithoutRoomOrString) {
  char buffer[8] = "keep";
  EXPECT_EQ(LoadString(7, buffer, 0), 0);
  EXPECT_EQ(LoadString(7, nullptr, 8), 0);
  // Cleared first, so that the code read below must come from the failed lookup.
  SetLastError(0);
  EXPECT_EQ(LoadString(404, buffer, sizeof buffer), 0);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
  EXPECT_STREQ(buffer, "keep");
}

TEST_F(StringTables, FormatStringsFillPlaceholdersOfALoadedString) {
  EXPECT_EQ(FormatString1(61448, "Zorvane for Excel"), "About Zorvane for Excel");
  EXPECT_EQ(FormatString2(61476, "a.zvx", "File Open"), "Unable to save file a.zvx. Reason: File Open");
  EXPECT_EQ(FormatString1(404, "x"), "");
}

TEST(FormatPlaceholders, ReplacesAsTheClassLibraryDoes) {
  // The second argument looks like a placeholder itself, to show that inserted text is left alone.
  const std::string_view args[] = {"one", "%2", "three", "", "", "", "", "", "nine", "ten"};
  struct Case {
    const char* format;
    std::size_t arg_count;
    const char* expected;
  };
  // A number without an argument gives "?". Positions go on after 9 with capital letters, so %A is
  // the tenth, while %a stays as it is. In "%%1" the first sign is kept and "%1" is replaced.
  const Case cases[] = {
      {"%1 and %3", 3, "one and three"},
      {"%2%1", 2, "%2one"},  // replacements are not scanned again
      {"%3", 2, "?"},
      {"%0", 3, "?"},
      {"%9 %A", 10, "nine ten"},
      {"%%1", 1, "%one"},
      {"100% sure%", 1, "100% sure%"},
      {"%a %s %", 1, "%a %s %"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(FormatPlaceholders(c.format, std::span(args, c.arg_count)), c.expected);
  }
}

}  // namespace
}  // namespace win
