/*
 * Checks how CServerSettings loads and saves a user's preferences, and how it finds an
 * installation's documents and web links. The preferences live below HKEY_CURRENT_USER: the
 * constructor loads them and writes defaults for a missing section or a value too long to read,
 * the setters change the object, and its end saves the changes. That is why many tests build the
 * object in a scope of its own and look at the registry after the closing brace. The
 * installation's texts live below HKEY_LOCAL_MACHINE, under the rendition key, and are read when a
 * getter asks for them.
 */
#include "server/automation/server_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "server_fixture.h"

namespace {

using server_test::ServerFixture;
using Stored = std::vector<std::pair<std::string, std::string>>;

// The section keys below are built from this one. Strings at namespace scope are initialised in
// the order they stand, so it has to come first.
const std::string kVersionKey = "Software\\Valtrane\\Zorvane for Excel\\6.6";
const std::string kSheet = kVersionKey + "\\Sheet Preferences";
const std::string kSuppression = kVersionKey + "\\Suppression";
const std::string kRanking = kVersionKey + "\\Ranking";
const std::string kDrill = kVersionKey + "\\Drill Through";
const std::string kGrid = kVersionKey + "\\Grid Properties";
const win::HKEY kUser = win::HKEY_CURRENT_USER;

using SettingsStore = ServerFixture;

// Values lists a key's values in the order they were made, so these comparisons fix the order of
// writing as well as names and texts. A value added to a section has to be added here at the same
// place.
TEST_F(SettingsStore, AFirstStartWritesEverySectionWithItsDefaultsInOrder) {
  { CServerSettings settings; }
  EXPECT_EQ(Values(kUser, kSheet), (Stored{{"Auto Load", "1"},
                                           {"Auto Update Categories", "0"},
                                           {"Format Borders", "1"},
                                           {"Indent Categories", "0"},
                                           {"Format Measures", "0"},
                                           {"Automatic sheet naming", "1"},
                                           {"Automatically generate queries", "0"},
                                           {"Maximum Number of Undos", "1"},
                                           {"Bold drill cues", "1"},
                                           {"Show filter on sheet", "0"},
                                           {"Show filter bar", "0"},
                                           {"Warn before breaking subsets", "1"},
                                           {"Alert before overwriting sheet", "1"}}));
  EXPECT_EQ(Values(kUser, kSuppression), (Stored{{"Divide by Zero", "1"},
                                                 {"Missing Values", "1"},
                                                 {"Overflow Values", "1"},
                                                 {"Zeros", "1"}}));
  EXPECT_EQ(Values(kUser, kRanking),
            (Stored{{"Highest is one", "1"},
                    {"Auto ReRank", "1"},
                    {"Show all ordinals", "1"},
                    {"Top(positive)/Bottom()negative N ordinals to show", "10"},
                    {"Sort ordinals order(0 = none, 1 = ascending, 2 = descending)", "1"}}));
  EXPECT_EQ(Values(kUser, kDrill),
            (Stored{{"Use New Report Loc", "0"}, {"Delete Log", "1"}, {"New Report Loc", ""}}));
  EXPECT_EQ(Values(kUser, kGrid), (Stored{{"Column Width", "-1"}}));
}

// The fixture's registry starts empty, so these answers come from the defaults and not from a
// stored choice. Flags stored as "1" in the test above answer true here, those stored as "0"
// false.
TEST_F(SettingsStore, GettersAnswerTheDefaultsOfAFreshInstallation) {
  CServerSettings s;
  EXPECT_TRUE(s.GetAutoLoad());
  EXPECT_FALSE(s.GetAutoUpdateCategories());
  EXPECT_TRUE(s.GetWarnBeforeBreakingSubsets());
  EXPECT_EQ(s.GetMaxUndos(), 1);
  EXPECT_TRUE(s.GetFormatBorders());
  EXPECT_FALSE(s.GetIndentCategories());
  EXPECT_FALSE(s.GetFormatMeasures());
  EXPECT_TRUE(s.GetAutoSheetNaming());
  EXPECT_FALSE(s.GetGenerateQueries());
  EXPECT_TRUE(s.GetBoldDrillCues());
  EXPECT_FALSE(s.GetShowFilterOnSheet());
  EXPECT_FALSE(s.GetShowFilterBar());
  EXPECT_TRUE(s.GetAlertBeforeOverwrite());
  EXPECT_EQ(s.GetColumnWidth(), -1);
  EXPECT_TRUE(s.GetSuppressDivideByZero() && s.GetSuppressMissingValues() &&
              s.GetSuppressOverflowValues() && s.GetSuppressZeros());
  EXPECT_TRUE(s.GetHighestIsOne());
  EXPECT_TRUE(s.GetAutoReRank());
  EXPECT_EQ(s.GetSortOrdinalsOrder(), 1);
  EXPECT_TRUE(s.GetShowAllOrdinals());
  EXPECT_EQ(s.GetOrdinalsToShow(), 10);
  EXPECT_FALSE(s.GetUseNewReportLoc());
  EXPECT_TRUE(s.GetDeleteLog());
  EXPECT_EQ(s.GetNewReportLoc(), "");
}

// Loading leaves the store unchanged: a value removed after loading is not written back.
TEST_F(SettingsStore, LoadingAloneWritesNothingAtTheEnd) {
  { CServerSettings first; }
  {
    CServerSettings settings;
    // The key goes while the object is still alive. The first start had already stored every
    // section, so if the destructor saved without a change, the key would be back by the check
    // below.
    ASSERT_EQ(win::RegDeleteKey(kUser, kGrid.c_str()), 0);
  }
  EXPECT_FALSE(KeyExists(kUser, kGrid));
}

// Follows changed values through their text form and back, including a negative number: -3 is
// stored as text and must return as -3.
TEST_F(SettingsStore, ChangesSurviveIntoTheNextProcess) {
  {
    CServerSettings settings;
    settings.SetMaxUndos(7);
    settings.SetSuppressZeros(false);
    settings.SetOrdinalsToShow(-3);
    settings.SetColumnWidth(1440);
    settings.SetDeleteLog(false);  // written with the rest, since something else changed
  }
  // Drops the registry held in memory, so the next object has to read what reached the file in the
  // test's home folder. Without this the test would pass even if nothing had been saved.
  win::testing::ResetRegistry();
  CServerSettings next;
  EXPECT_EQ(next.GetMaxUndos(), 7);
  EXPECT_FALSE(next.GetSuppressZeros());
  EXPECT_EQ(next.GetOrdinalsToShow(), -3);
  EXPECT_EQ(next.GetColumnWidth(), 1440);
  EXPECT_FALSE(next.GetDeleteLog());
}

// With no other setter called, the destructor saves nothing, and the registry keeps the "" and "0"
// the constructor wrote for the new section. In the test above SetDeleteLog does reach the store,
// because other setters there mark it changed.
TEST_F(SettingsStore, DrillThroughSettersAloneDoNotMarkTheStoreChanged) {
  {
    CServerSettings settings;
    settings.SetNewReportLoc("/reports");
    settings.SetUseNewReportLoc(true);
  }
  EXPECT_EQ(Text(kUser, kDrill, "New Report Loc"), "");
  EXPECT_EQ(Text(kUser, kDrill, "Use New Report Loc"), "0");
}

// What a stored value gives, and what is left stored after loading.
struct StoredCase {
  const char* name;
  std::string stored;
  bool expected;
  // Read while the settings object is still alive, so it shows what loading did to the text, not
  // what the destructor saved.
  std::string left;
};

// The default is true, so only "0" can turn the flag off. "x" fits but is neither digit: the flag
// stays true and the text is left alone. "10" does not fit, so the default "1" is written over it.
TEST_F(SettingsStore, BoolValuesReadOnlyTheirFirstOfAtMostOneCharacter) {
  const StoredCase cases[] = {
      {"zero", "0", false, "0"},
      {"one", "1", true, "1"},
      {"another character keeps the default and stays", "x", true, "x"},
      {"two characters are too long and are overwritten", "10", true, "1"},
      {"empty keeps the default and stays", "", true, ""},
  };
  for (const StoredCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetText(kUser, kSheet, "Auto Load", c.stored);
    CServerSettings settings;
    EXPECT_EQ(settings.GetAutoLoad(), c.expected);
    EXPECT_EQ(Text(kUser, kSheet, "Auto Load"), c.left);
  }
}

// The default is 1. Leading blanks are skipped and reading stops at the first character that is no
// digit, so "  7abc" gives 7 and the text stays as it was. The last two cases mark the length
// limit: 99 characters are read, though as a number they are out of range, while 100 are not. That
// last text starts with 8, so the answer 1 shows it was not parsed at all.
TEST_F(SettingsStore, LongValuesTakeTheNumberAtTheirStart) {
  const struct {
    std::string stored;
    std::int32_t expected;
    std::string left;
  } cases[] = {
      {"  7abc", 7, "  7abc"},
      {"-4", -4, "-4"},
      {"abc", 1, "abc"},
      {"99999999999", 1, "99999999999"},  // beyond 32 bits: no number, never a wrapped one
      {std::string(99, '5'), 1, std::string(99, '5')},
      {"8" + std::string(99, ' '), 1, "1"},  // 100 characters do not fit: the default is written
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    SetText(kUser, kSheet, "Maximum Number of Undos", c.stored);
    // Built after the text is stored, since the constructor does the loading; each case therefore
    // needs an object of its own.
    CServerSettings settings;
    EXPECT_EQ(settings.GetMaxUndos(), c.expected);
    EXPECT_EQ(Text(kUser, kSheet, "Maximum Number of Undos"), c.left);
  }
}

// Marks the limit for texts: 511 characters are read and 512 are not. Unlike a flag or a number
// that is too long, the stored text is kept, so a long folder name is not lost just because it
// could not be loaded.
TEST_F(SettingsStore, ATextLongerThanItsBufferIsNotReadNorOverwritten) {
  { CServerSettings first; }
  const std::string fits(511, 'a');
  const std::string too_long(512, 'b');
  SetText(kUser, kDrill, "New Report Loc", fits);
  // The temporary object ends with this statement, so none is alive when the next text is stored.
  EXPECT_EQ(CServerSettings().GetNewReportLoc(), fits);
  SetText(kUser, kDrill, "New Report Loc", too_long);
  EXPECT_EQ(CServerSettings().GetNewReportLoc(), "");
  EXPECT_EQ(Text(kUser, kDrill, "New Report Loc"), too_long);
}

TEST_F(SettingsStore, AMissingSectionIsWrittenAloneWithItsDefaults) {
  { CServerSettings first; }
  // Differs from the default of -1, so the check at the end would notice if filling in the missing
  // section also reset the sections that are there.
  SetText(kUser, kGrid, "Column Width", "2000");
  ASSERT_EQ(win::RegDeleteKey(kUser, kDrill.c_str()), 0);
  CServerSettings settings;
  EXPECT_EQ(Values(kUser, kDrill),
            (Stored{{"Use New Report Loc", "0"}, {"Delete Log", "1"}, {"New Report Loc", ""}}));
  EXPECT_EQ(settings.GetColumnWidth(), 2000);
}

TEST_F(SettingsStore, DeletingThePreferencesRemovesOnlyTheirKeys) {
  const std::string other_version = "Software\\Valtrane\\Zorvane for Excel\\7.0";
  SetText(kUser, other_version, "Kept", "yes");
  {
    CServerSettings settings;
    // Marks the settings as changed, so the destructor has a reason to save. The version key must
    // still be gone after the scope ends: a deletion has to cancel the pending save.
    settings.SetMaxUndos(5);
    settings.DeleteUserPreferences();
  }
  EXPECT_FALSE(KeyExists(kUser, kVersionKey));
  EXPECT_EQ(Text(kUser, other_version, "Kept"), "yes");

  // The key above the versions could not go while 7.0 was below it. With 7.0 removed, deleting the
  // preferences again has to take that parent key too.
  ASSERT_EQ(win::RegDeleteKey(kUser, other_version.c_str()), 0);
  { CServerSettings settings; }
  CServerSettings().DeleteUserPreferences();
  EXPECT_FALSE(KeyExists(kUser, "Software\\Valtrane\\Zorvane for Excel"));
}

// The settings object is a member of the derived class, so it is built after ServerFixture has
// reset the registry and destroyed before the registry is reset again. Tests store the
// installation's keys after it exists, which works because the getters look them up when called.
class DocumentationPaths : public ServerFixture {
protected:
  // The key is taken relative to SOFTWARE in HKEY_LOCAL_MACHINE, which gives the paths in the
  // members below.
  DocumentationPaths() { settings_.SetRenditionKey("Valtrane\\ZVXL"); }

  const win::HKEY machine_ = win::HKEY_LOCAL_MACHINE;
  const std::string locations_ = "SOFTWARE\\Valtrane\\ZVXL\\Rendition Locations";
  const std::string kWebSupport = "SOFTWARE\\Valtrane\\ZVXL\\WebSupport";
  CServerSettings settings_;
};

TEST_F(DocumentationPaths, ComeFromTheInstallationsFolders) {
  SetText(machine_, locations_, "Documentation", "/opt/zvxl/doc");
  // The tour's folder is stored apart from the others, in a subkey and under the product's name,
  // so a path test that sets just "Documentation" says nothing about the tour.
  SetText(machine_, locations_ + "\\Tour", "Zorvane for Excel", "/opt/zvxl/tour");
  EXPECT_EQ(settings_.GetHelpFilePath(), "/opt/zvxl/doc/zvxlsrv.hlp");
  EXPECT_EQ(settings_.GetOnlineBooksPath(), "/opt/zvxl/doc/zvxl_disc.pdf");
  EXPECT_EQ(settings_.GetQuickTourPath(), "/opt/zvxl/tour/ZVXLTour.exe");
  EXPECT_EQ(settings_.GetOnTheWebPath(), "/opt/zvxl/doc/OnTheWeb.htm");
  EXPECT_EQ(settings_.GetDocumentationFolder(), "/opt/zvxl/doc/");
}

// A missing folder gives no book at the root of the file system, and is looked for again.
TEST_F(DocumentationPaths, AMissingFolderIsLookedForAgain) {
  // Creates the key without the value that is asked for, so the lookup fails on the value and not
  // on the key.
  SetText(machine_, locations_, "Other", "x");
  EXPECT_EQ(settings_.GetHelpFilePath(), "");
  EXPECT_EQ(settings_.GetOnlineBooksPath(), "");
  SetText(machine_, locations_, "Documentation", "/opt/zvxl/doc");
  EXPECT_EQ(settings_.GetHelpFilePath(), "/opt/zvxl/doc/zvxlsrv.hlp");
  EXPECT_EQ(settings_.GetOnlineBooksPath(), "/opt/zvxl/doc/zvxl_disc.pdf");
}

// A user without administrator rights may read the installation's keys, but not open them for
// more.
TEST_F(DocumentationPaths, AreReadWithoutAdministratorRights) {
  SetText(machine_, locations_, "Documentation", "/opt/zvxl/doc");
  SetText(machine_, kWebSupport, "Title", "On the Web");
  SetText(machine_, kWebSupport + "\\Home Page", "Title", "Home");
  SetText(machine_, kWebSupport + "\\Home Page", "URL", "https://example.invalid/");
  // Has to follow the texts above, which could not be stored once writing is denied. From here on,
  // a getter that opened a key for more than reading would fail and answer with empty text.
  ASSERT_TRUE(win::testing::DenyRegistryWritesOn("HKEY_LOCAL_MACHINE\\SOFTWARE"));
  EXPECT_EQ(settings_.GetHelpFilePath(), "/opt/zvxl/doc/zvxlsrv.hlp");
  std::string title;
  std::vector<std::string> items;
  // Loads the links as well as the menu, so it must come before GetWebLinkURL.
  settings_.GetWebSupportMenu(title, items);
  EXPECT_EQ(title, "On the Web");
  EXPECT_EQ(settings_.GetWebLinkURL(5), "https://example.invalid/");
}

// The menu has six fixed places, and a link lacking its title or its URL leaves its place empty
// instead of moving the others up. A chosen item's index therefore still finds the right URL.
TEST_F(DocumentationPaths, WebLinksNeedTheirMenuTitleAndBothOfTheirTexts) {
  EXPECT_EQ(settings_.GetWebLinkURL(0), "");  // never read before the menu is asked for
  SetText(machine_, kWebSupport, "Title", "On the Web");
  SetText(machine_, kWebSupport + "\\Frequently Asked Questions", "Title", "FAQ");
  SetText(machine_, kWebSupport + "\\Frequently Asked Questions", "URL", "https://faq.invalid/");
  SetText(machine_, kWebSupport + "\\Whats New", "Title", "New");                     // no URL
  SetText(machine_, kWebSupport + "\\Company News", "URL", "https://news.invalid/");  // no title
  // The keys are stored by now, but the menu has not been asked for, so the link is still empty.
  EXPECT_EQ(settings_.GetWebLinkURL(0), "");
  std::string title;
  std::vector<std::string> items;
  settings_.GetWebSupportMenu(title, items);
  EXPECT_EQ(title, "On the Web");
  EXPECT_EQ(items, (std::vector<std::string>{"FAQ", "", "", "", "", ""}));
  EXPECT_EQ(settings_.GetWebLinkURL(0), "https://faq.invalid/");
  EXPECT_EQ(settings_.GetWebLinkURL(2), "");
  EXPECT_EQ(settings_.GetWebLinkURL(4), "");
  // Index 6 is one past the last of the six places and gives an empty text.
  EXPECT_EQ(settings_.GetWebLinkURL(6), "");
  // Read once: later changes are not seen.
  SetText(machine_, kWebSupport, "Title", "Changed");
  settings_.GetWebSupportMenu(title, items);
  EXPECT_EQ(title, "On the Web");
}

// Without a menu title, or with an empty one, there are no items at all. With a menu title but no
// book title there is one empty item, and no file to open.
TEST_F(DocumentationPaths, TheBooksMenuNamesTheBookUnderItsTitle) {
  const struct {
    const char* menu_title;  // null: not written
    const char* book_title;
    std::vector<std::string> items;
    const char* file;
  } cases[] = {
      {"Books", "Discovering Zorvane", {"Discovering Zorvane"}, "zvxl_disc.pdf"},
      {"Books", nullptr, {""}, ""},
      {nullptr, "Discovering Zorvane", {}, ""},
      {"", "Discovering Zorvane", {}, ""},
  };
  int installation = 0;
  for (const auto& c : cases) {
    // An installation of its own for each case.
    const std::string rendition = "Valtrane\\Case" + std::to_string(++installation);
    const std::string books = "SOFTWARE\\" + rendition + "\\Books";
    if (c.menu_title) SetText(machine_, books, "Title", c.menu_title);
    // The value's name is the book's file and its text is the title shown in the menu.
    if (c.book_title) SetText(machine_, books, "zvxl_disc.pdf", c.book_title);
    CServerSettings settings;
    settings.SetRenditionKey(rendition);
    std::string title;
    std::vector<std::string> items;
    settings.GetBooksMenu(title, items);
    EXPECT_EQ(items, c.items) << (c.menu_title ? c.menu_title : "(none)");
    EXPECT_EQ(settings.GetFirstBookFile(), c.file);
  }
}

}  // namespace
