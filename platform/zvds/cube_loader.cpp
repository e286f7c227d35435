/*
 * Turns a cube, held as an SQLite database in a file or in bytes, into a CubeModel, and refuses it
 * with a status and an explanation at the first broken rule. A file's head and the files beside it
 * are checked before SQLite opens it; then CubeLoader::Load runs its steps in a fixed order, since
 * later tables name IDs that earlier ones registered in the model's one ID map. Rows pass through
 * ForEachRow, which checks each value's storage type before a step reads it. The model is filled
 * aside and handed over only when the whole load has succeeded, so a failed load leaves the
 * caller's model as it was.
 */
#include "zvds/cube_loader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <tuple>
#include <unordered_map>

#include "win/code_page.h"
#include "win/home.h"
#include "zvds/drill_targets.h"
#include "zvds/fact_reader.h"
#include "zvds/packed_file.h"
#include "zvds/sqlite_db.h"

namespace zvds {
namespace {

// The length is given because the zero that ends the magic belongs to it: built from the literal
// alone, the view would stop at 15 bytes and never equal the 16 read from a file.
constexpr std::string_view kSqliteMagic{"SQLite format 3\0", 16};

// The most decimals a number format asks for: the spreadsheet shows no more.
constexpr int kMaxFormatDecimals = 30;

// Whether a number format text is in the data server's notation: empty (the worksheet's
// General), or a pattern, "%" for a percentage, then "~" and the number of decimals. A format in
// the spreadsheet's own notation ("#,##0.00", "0.00E+00") would reach the worksheet without its
// decimals, so its pattern may hold no point, section, exponent, second "%" or second "~".
bool IsDataServerFormat(std::string_view format) {
  if (format.empty()) return true;
  // The last "~" splits the text, so an earlier one stays in the pattern and is refused by the
  // loop below. "#,##0~2" gives the pattern "#,##0" and the decimals "2"; "0~1~2" gives the
  // pattern "0~1" and fails.
  const std::size_t tilde = format.rfind('~');
  if (tilde == std::string_view::npos) return false;
  const std::string_view decimals = format.substr(tilde + 1);
  int count = -1;
  // The digits must fill the rest of the text: "0~" has no number, "0~2x" stops before its end,
  // and "0~-1" parses but is refused as negative. Without the test of `end`, trailing characters
  // would pass unseen.
  const auto [end, error] = std::from_chars(decimals.data(), decimals.data() + decimals.size(), count);
  if (error != std::errc() || end != decimals.data() + decimals.size() || count < 0 ||
      count > kMaxFormatDecimals)
    return false;
  std::string_view pattern = format.substr(0, tilde);
  // Just one "%" is taken off, and only at the end of the pattern. "0%~1" leaves "0" and passes,
  // while "0%%~1" or "%0~1" still holds a "%" for the loop to refuse.
  if (pattern.ends_with('%')) pattern.remove_suffix(1);
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    // An "E" counts as an exponent only with a sign right after it, so the letter may still stand
    // in a pattern as part of a word.
    const bool exponent = (c == 'E' || c == 'e') && i + 1 < pattern.size() &&
                          (pattern[i + 1] == '+' || pattern[i + 1] == '-');
    if (c == '.' || c == ';' || c == '%' || c == '~' || exponent) return false;
  }
  return true;
}

// A cube file held open for a load, and the path it was found at.
struct HeldCube {
  // The folders on the way are already resolved, so that a further connection opened by this path
  // looks for SQLite's side files in the same folder as the first.
  std::string path;
  // Borrowed: nothing here closes it, so whoever opened the file must keep it open until the load,
  // with the connections it makes for the facts, is over.
  int file = -1;
};

// One pass over the tables of a cube file; the first broken rule ends it with its explanation.
class CubeLoader {
public:
  // `file_size` is the file's size in bytes as found before opening it; `held` the file, when the
  // cube is one, for the connections that read the facts.
  CubeLoader(Database& db, CubeModel& model, std::uint64_t file_size,
             const HeldCube* held = nullptr, const FactLoading& facts = {})
      : db_(db), model_(model), file_size_(file_size), held_(held), facts_(facts) {}

  // Meant for one call per object: the pending categories, the denied marks and the model itself
  // are appended to, not cleared. `explanation` is written only on failure.
  std::uint16_t Load(std::string& explanation);

private:
  // Answers false so that a check can record its failure and leave in one statement, as in `return
  // Corrupt(...)`. The false then travels up through ForEachRow and the chain in Load, which reads
  // the two fields set here.
  bool Fail(std::uint16_t status, std::string text) {
    status_ = status;
    explanation_ = std::move(text);
    return false;
  }
  bool Corrupt(std::string text) { return Fail(ZVDS_E_CORRUPT_CUBE, std::move(text)); }
  bool TooLarge(std::string text) { return Fail(ZVDS_E_CUBE_TOO_LARGE, std::move(text)); }

  // Runs a query, calling `row` for each row while it answers true. `kinds` gives the storage
  // type each column's value must have (see CheckKinds).
  template <typename Row>
  bool ForEachRow(std::string_view sql, std::string_view kinds, Row row);
  bool CheckKinds(Statement& stmt, std::string_view kinds);
  bool Text(Statement& stmt, int column, const char* what, std::string& out);
  bool AddId(std::int64_t id, CubeModel::Kind kind, std::uint32_t index, const char* what);
  // Refuses a number format outside the data server's notation, naming whose it is.
  bool CheckFormat(const std::string& owner, const std::string& format);

  // The number a PRAGMA answers.
  bool Pragma(const char* name, std::int64_t& value);
  bool CheckMarks();
  bool CheckSize();
  bool CheckObjects();
  bool LoadCube();
  bool LoadDimensions();
  bool LoadLevels();
  bool LoadCategories();
  bool LinkCategories();
  bool LoadStepParents();
  bool IndexCategories();
  void NumberLeaves();
  void IndexLeavesBelow(Dimension& dimension);
  void SpreadDenied();
  bool LoadCellFormats();
  bool LoadCurrencies();
  bool LoadMeasures();
  bool CheckCalculations();
  bool CheckHeight(std::uint32_t measure, std::uint32_t steps);
  bool LoadTexts();
  bool LinkCube();
  bool LoadDrillTargets();
  bool LoadDrillCategories();
  bool LoadFacts();

  // Keeps the low 32 bits and checks nothing itself; the range is tested on the 64-bit value by
  // AddId and Find.
  std::uint32_t IdOf(std::int64_t id) const { return static_cast<std::uint32_t>(id); }
  const CubeModel::Entry* Find(std::int64_t id, CubeModel::Kind kind) const;

  Database& db_;
  CubeModel& model_;
  // Serves two checks: the bound on the rows a query may give, and the comparison with the pages
  // the database claims to have.
  std::uint64_t file_size_;
  // Null for a cube loaded from bytes; LoadFacts then offers no way to open further connections.
  const HeldCube* held_;
  FactLoading facts_;
  std::uint16_t status_ = ZVDS_OK;
  std::string explanation_;

  // A category's links as the IDs its row gives. They cannot be resolved while the rows are read,
  // because a parent may have a higher ID than its child and so come later.
  struct PendingCategory {
    std::int64_t dimension_id;
    std::int64_t parent_id;   // 0 for none
    std::int64_t position;
    std::int64_t level_id;
  };
  // Runs parallel to the model's categories: entry i belongs to category i, so the two must grow
  // together.
  std::vector<PendingCategory> pending_;
  // The ID from the cube table, 0 for none. It waits here because the cube table is read before
  // the currencies; LoadCurrencies resolves it.
  std::int64_t default_currency_ = 0;
  // The same for the cube's parent text, 0 for none, resolved by LinkCube once the texts are
  // loaded.
  std::int64_t parent_text_ = 0;
  // By category index, the denied marks as the file gives them, kept apart from Category::denied,
  // which also takes in what is inherited from above.
  std::vector<bool> marked_denied_;
  // This value and the next lie outside the real heights. The first marks a measure not looked at
  // yet, the second one whose operands are being followed; meeting the second again on the way
  // down means the calculation leads back to itself.
  static constexpr std::uint32_t kUnknownHeight = kNone;
  static constexpr std::uint32_t kInProgress = kNone - 1;
  std::vector<std::uint32_t> heights_;  // by measure index, while the calculations are checked
};

// Answers true only when the query ran to its end. A `row` that answers false must have recorded
// its reason with Fail first, since nothing is added here. A statement that cannot be prepared,
// for instance because a table or column is missing, counts as a corrupt cube.
template <typename Row>
bool CubeLoader::ForEachRow(std::string_view sql, std::string_view kinds, Row row) {
  std::string error;
  Statement stmt = db_.Prepare(sql, error);
  if (!stmt) return Corrupt("The cube file's tables do not follow the cube format: " + error + ".");
  // Every stored row takes at least its 2-byte cell pointer, so no table of the file can give
  // more rows than this.
  const std::uint64_t max_rows = file_size_ / 2;
  // Counting starts at 1 so that `rows` is the number of the row in hand: a file of 8192 bytes may
  // give 4096 rows, and the 4097th ends the load. This bounds the time and memory a damaged file
  // can cost.
  for (std::uint64_t rows = 1;; ++rows) {
    const int rc = stmt.Step();
    if (rc == SQLITE_DONE) return true;
    if (rc != SQLITE_ROW) {
      std::string text;
      const std::uint16_t status = StepFailure(db_.get(), text);
      return Fail(status, std::move(text));
    }
    if (rows > max_rows) return Corrupt("A table of the cube file gives more rows than it holds.");
    // The types are checked before `row` sees the statement, so the callbacks can read integers,
    // numbers and texts without testing them again.
    if (!CheckKinds(stmt, kinds) || !row(stmt)) return false;
  }
}

// The column a statement's answer comes from, with its table ("id of the table category"); a
// pragma's answer, from no table, by its name.
std::string ColumnOrigin(Statement& stmt, int column) {
  const char* table = sqlite3_column_table_name(stmt.get(), column);
  const char* name = sqlite3_column_origin_name(stmt.get(), column);
  if (!table || !name) return std::string(stmt.Name(column));
  return std::string(name) + " of the table " + table;
}

// SQLite keeps any value in any column, and reading text as a number answers its leading
// number or 0, so each value's storage type is checked before it is read. Per column: 'i' an
// integer, 'n' an integer or null, 'r' a number, 'q' a number or null, 't' text, 'u' text or
// null.
bool CubeLoader::CheckKinds(Statement& stmt, std::string_view kinds) {
  // Makes a set of storage types out of SQLite's type numbers 1 to 5. An integer is bit 1 and null
  // bit 5, so 'n' allows 2 + 32 = 34. No entry of the table sets the bit for a blob, so a blob is
  // refused everywhere.
  constexpr auto bit = [](int type) { return 1u << type; };
  static constexpr struct {
    char kind;
    unsigned allowed;  // bits of the SQLITE_* storage types
    const char* wanted;
  } kKinds[] = {
      {'i', bit(SQLITE_INTEGER), "an integer"},
      {'n', bit(SQLITE_INTEGER) | bit(SQLITE_NULL), "an integer or nothing"},
      {'r', bit(SQLITE_INTEGER) | bit(SQLITE_FLOAT), "a number"},
      {'q', bit(SQLITE_INTEGER) | bit(SQLITE_FLOAT) | bit(SQLITE_NULL), "a number or nothing"},
      {'t', bit(SQLITE_TEXT), "text"},
      {'u', bit(SQLITE_TEXT) | bit(SQLITE_NULL), "text or nothing"},
  };
  // Only as many columns are checked as `kinds` has letters, so each query's string must be as
  // long as its column list and be changed together with it.
  for (std::size_t column = 0; column < kinds.size(); ++column) {
    // Asked before the value is read in any way, because a read as another type can convert the
    // value in place and change what SQLite reports.
    const int type = stmt.Type(static_cast<int>(column));
    // The search relies on the callers using only the letters of the table; a new letter needs an
    // entry there first.
    const auto* kind = std::find_if(std::begin(kKinds), std::end(kKinds),
                                    [&](const auto& k) { return k.kind == kinds[column]; });
    if (kind->allowed & bit(type)) continue;
    // The advice about imported text fits only a text found where a number belongs, so the wanted
    // kind is noted here and combined with the found type below.
    const bool number = kind->kind != 't' && kind->kind != 'u';
    const int at = static_cast<int>(column);
    return Corrupt(
        "The cube file's column " + ColumnOrigin(stmt, at) + " holds " +
        StoredValueText(stmt.get(), at) + " where " + kind->wanted + " belongs." +
        (number && type == SQLITE_TEXT
             ? TextWhereNumberBelongs(stmt.get(), at, (kind->allowed & bit(SQLITE_NULL)) != 0)
             : ""));
  }
  return true;
}

// The limit applies to the stored UTF-8 bytes, before the conversion. The model keeps its texts in
// Windows-1252, which is why messages that quote one turn it back into UTF-8.
bool CubeLoader::Text(Statement& stmt, int column, const char* what, std::string& out) {
  const std::string_view text = stmt.Text(column);
  if (text.size() > kMaxTextBytes)
    return TooLarge(std::string(what) + " is longer than " + std::to_string(kMaxTextBytes) +
                    " bytes.");
  out = win::Utf8ToWindows1252(text);
  return true;
}

// Expects `format` as Text left it, in Windows-1252. `owner` opens the message, for example "Cell
// format 12" or "Measure 40".
bool CubeLoader::CheckFormat(const std::string& owner, const std::string& format) {
  if (IsDataServerFormat(format)) return true;
  return Corrupt(owner + " has the number format \"" + win::Windows1252ToUtf8(format) +
                 "\", which is not in the data server's notation: a pattern, \"%\" for a "
                 "percentage, then \"~\" and the number of decimals (0 to " +
                 std::to_string(kMaxFormatDecimals) + "), as \"#,##0~2\" or \"0%~1\".");
}

// Registers an ID in the map shared by all kinds, so a currency cannot reuse the ID of a category.
// `index` is the place in the model's list for that kind; levels pack two numbers into it, and
// cell formats and texts pass 0 because they are looked up by ID.
bool CubeLoader::AddId(std::int64_t id, CubeModel::Kind kind, std::uint32_t index,
                       const char* what) {
  // Tested in 64 bits, before the ID is cut to 32: 4294967297 would otherwise become 1 and take
  // the place of another ID.
  if (id <= 0 || id >= 0xFFFFFFFF)
    return Corrupt(std::string(what) + " has the ID " + std::to_string(id) +
                   "; IDs lie between 1 and 4294967294.");
  // `emplace` leaves an existing entry alone and says so, which makes one call both the test for a
  // duplicate and the registration.
  if (!model_.ids.emplace(IdOf(id), CubeModel::Entry{kind, index}).second)
    return Corrupt("The ID " + std::to_string(id) + " is used twice (" + what +
                   "); one ID names one thing in a cube.");
  return true;
}

// Answers null for an ID that is out of range, unknown or of another kind, so one test covers all
// three. 0, which the loader uses for "none", is never found either.
const CubeModel::Entry* CubeLoader::Find(std::int64_t id, CubeModel::Kind kind) const {
  // Without this, 4294967301 would be cut to 5 and find whatever has the ID 5.
  if (id <= 0 || id >= 0xFFFFFFFF) return nullptr;
  const auto it = model_.ids.find(IdOf(id));
  return it != model_.ids.end() && it->second.kind == kind ? &it->second : nullptr;
}

bool CubeLoader::Pragma(const char* name, std::int64_t& value) {
  return ForEachRow(std::string("PRAGMA ") + name, "i", [&](Statement& s) {
    value = s.Int(0);
    return true;
  });
}

// Comes first in Load because the marks decide whether the tables are worth reading at all:
// another program's database is told apart from a damaged cube, and a newer format from both.
bool CubeLoader::CheckMarks() {
  std::int64_t application_id = 0;
  std::int64_t version = 0;
  if (!Pragma("application_id", application_id) || !Pragma("user_version", version))
    return false;  // an SQLite file whose header cannot be read is damaged
  // SQLite answers the application ID as a signed 32-bit number; the cast brings one with its top
  // bit set back to its unsigned form, so that -1 compares as 4294967295.
  if (static_cast<std::uint32_t>(application_id) != kCubeApplicationId)
    return Fail(ZVDS_E_NOT_A_CUBE,
                "The file is an SQLite database but not a cube (its application ID is " +
                    std::to_string(application_id) + ").");
  if (version > kCubeFormatVersion)
    return Fail(ZVDS_E_NEWER_FORMAT, "The cube file has format version " +
                                         std::to_string(version) + "; this data server reads " +
                                         std::to_string(kCubeFormatVersion) + ".");
  // 0 is what SQLite answers for a database in which no version was ever set.
  if (version < 1) return Corrupt("The cube file has no format version.");
  // Kept in the model, where LoadCategories asks it which columns the category table has.
  model_.format_version = static_cast<std::uint32_t>(version);
  return true;
}

std::string PagesText(const char* what, std::uint64_t size, std::uint64_t pages,
                      std::uint64_t bytes) {
  return std::string("The cube file ") + what + ": it holds " + std::to_string(size) +
         " bytes, but its " + std::to_string(pages) + " pages take " + std::to_string(bytes) + ".";
}

// SQLite reads a page cut short as if the rest were zeros, so a file cut by a few bytes would
// open with changed values: the file must be its pages, exactly.
bool CubeLoader::CheckSize() {
  std::int64_t page_size = 0;
  std::int64_t page_count = 0;
  if (!Pragma("page_size", page_size) || !Pragma("page_count", page_count)) return false;
  // Multiplied in 64 bits: 10 pages of 4096 bytes must make a file of 40960. A file of 40000 bytes
  // is then told as cut short, and one of 50000 as damaged.
  const std::uint64_t expected =
      static_cast<std::uint64_t>(page_size) * static_cast<std::uint64_t>(page_count);
  if (expected == file_size_) return true;
  // Read through a "-wal" file, the pages a writer added lie there, and pages it dropped stay in
  // the file until they are copied back: only a page cut in two tells of a damaged file.
  std::string mode;
  if (!ForEachRow("PRAGMA journal_mode", "t", [&](Statement& s) {
        mode = s.Text(0);
        return true;
      }))
    return false;
  // In WAL mode the file may have more or fewer pages than the count says, but whole ones: with
  // 4096-byte pages, 49152 bytes pass and 50000 do not. The test for a positive page size keeps
  // the remainder from dividing by zero.
  if (mode == "wal" && page_size > 0 && file_size_ % static_cast<std::uint64_t>(page_size) == 0)
    return true;
  return Corrupt(PagesText(expected > file_size_ ? "is cut short" : "is damaged", file_size_,
                           static_cast<std::uint64_t>(page_count), expected));
}

// A cube file holds tables and their indexes only: a view, trigger or virtual table would run a
// query of the file's own (recursive or multiplying) when the loader reads a table.
bool CubeLoader::CheckObjects() {
  // The third column may be null because SQLite keeps no SQL text for the indexes it makes itself,
  // for example for a primary key. The name is cut to 64 characters since it goes into the
  // message.
  return ForEachRow(
      "SELECT type, substr(name, 1, 64), sql LIKE 'CREATE VIRTUAL%' FROM sqlite_master",
      "ttn", [&](Statement& s) {
        const std::string type(s.Text(0));
        // Indexes pass before the SQL column is looked at; a table passes only if its text does
        // not begin as a virtual table's.
        if (type == "index" || (type == "table" && s.Int(2) == 0)) return true;
        return Corrupt("The cube file holds " +
                       (type == "table" ? std::string("a virtual table") : "a " + type) + " (" +
                       std::string(s.Text(1)) + "); a cube holds only tables.");
      });
}

bool CubeLoader::LoadCube() {
  int rows = 0;
  if (!ForEachRow("SELECT label, server_type, stamp, default_currency_id, parent_text_id "
                  "FROM cube",
                  "ttinn", [&](Statement& s) {
                    // Refused at the second row, before it can overwrite what the first one set.
                    if (++rows > 1) return Corrupt("The cube table holds more than one row.");
                    if (!Text(s, 0, "The cube's label", model_.label) ||
                        !Text(s, 1, "The server type", model_.server_type))
                      return false;
                    // Measured after the conversion to Windows-1252, where each character is one
                    // byte, so the size is the number of characters.
                    if (model_.server_type.empty() || model_.server_type.size() > 15)
                      return Corrupt("The server type must hold 1 to 15 characters.");
                    const std::int64_t stamp = s.Int(2);
                    if (stamp < 0 || stamp > 0xFFFFFFFF)
                      return Corrupt("The stamp must lie between 0 and 4294967295.");
                    model_.stamp = static_cast<std::uint32_t>(stamp);
                    // A null becomes 0, which no valid ID has, so "none" needs no flag of its own.
                    default_currency_ = s.IsNull(3) ? 0 : s.Int(3);
                    parent_text_ = s.IsNull(4) ? 0 : s.Int(4);
                    return true;
                  }))
    return false;
  // More than one row has already ended the query, so what is left to refuse here is an empty
  // table. Corrupt answers false, which makes it the result of the whole expression.
  return rows == 1 || Corrupt("The cube table holds no row.");
}

// The rows come in order of position, and that order becomes the dimension's index, which
// categories and levels refer to from then on.
bool CubeLoader::LoadDimensions() {
  std::int64_t last_position = 0;
  // Needed because any number may be a position, 0 included: compared with the starting value of
  // `last_position`, a first dimension at position 0 would look like a duplicate.
  bool first = true;
  return ForEachRow(
      "SELECT id, position, code, label, measures, fact_column FROM dimension ORDER BY position",
      "iittiu", [&](Statement& s) {
        if (model_.dimensions.size() == kMaxDimensions)
          return TooLarge("The cube has more than " + std::to_string(kMaxDimensions) +
                          " dimensions.");
        // Sorting puts equal positions next to each other, so comparing with the row before finds
        // every duplicate.
        if (!first && s.Int(1) == last_position)
          return Corrupt("Two dimensions share the position " + std::to_string(last_position) +
                         ".");
        first = false;
        last_position = s.Int(1);
        Dimension dimension;
        dimension.id = IdOf(s.Int(0));
        dimension.measures = s.Int(4) != 0;
        if (!Text(s, 2, "A dimension code", dimension.code) ||
            !Text(s, 3, "A dimension label", dimension.label) ||
            !Text(s, 5, "A fact column name", dimension.fact_column))
          return false;
        if (dimension.code.empty()) return Corrupt("A dimension has an empty code.");
        for (const Dimension& other : model_.dimensions)
          if (other.code == dimension.code)
            return Corrupt("Two dimensions have the code " + win::Windows1252ToUtf8(dimension.code) +
                           ".");
        // Both sides must agree: the measures dimension has no fact column and any other dimension
        // names one. The two broken cases, true with a name and false with a null, share this test
        // and differ only in the message.
        if (dimension.measures != s.IsNull(5))
          return Corrupt("Dimension " + win::Windows1252ToUtf8(dimension.code) +
                         (dimension.measures ? " is the measures dimension and names a fact column."
                                             : " names no fact column."));
        // Taken before the dimension is appended, so that the ID map and measures_dimension point
        // to the place it is about to get.
        const auto index = static_cast<std::uint32_t>(model_.dimensions.size());
        if (dimension.measures) {
          if (model_.measures_dimension != kNone)
            return Corrupt("The cube has two measures dimensions.");
          model_.measures_dimension = index;
        }
        if (!AddId(s.Int(0), CubeModel::Kind::Dimension, index, "a dimension")) return false;
        model_.dimensions.push_back(std::move(dimension));
        return true;
      });
}

// Needs the dimensions loaded. Levels come grouped by dimension and sorted by depth, so a level's
// depth has to equal the number of levels its dimension already has.
bool CubeLoader::LoadLevels() {
  if (!ForEachRow("SELECT id, dimension_id, depth, code, label FROM level "
                  "ORDER BY dimension_id, depth",
                  "iiitt", [&](Statement& s) {
                    const CubeModel::Entry* dim = Find(s.Int(1), CubeModel::Kind::Dimension);
                    if (!dim)
                      return Corrupt("Level " + std::to_string(s.Int(0)) +
                                     " belongs to no dimension.");
                    Dimension& dimension = model_.dimensions[dim->index];
                    // Catches gaps and duplicates alike: depths 0, 1, 3 fail at the third row,
                    // where 2 is expected, and 0, 0 fail at the second, where 1 is expected.
                    if (s.Int(2) != static_cast<std::int64_t>(dimension.levels.size()))
                      return Corrupt("The levels of dimension " +
                                     win::Windows1252ToUtf8(dimension.code) +
                                     " must have the depths 0, 1, 2 ... without gaps.");
                    if (dimension.levels.size() == kMaxLevels)
                      return TooLarge("A dimension has more than " + std::to_string(kMaxLevels) +
                                      " levels.");
                    Level level;
                    level.id = IdOf(s.Int(0));
                    if (!Text(s, 3, "A level code", level.code) ||
                        !Text(s, 4, "A level label", level.label))
                      return false;
                    // Packs the dimension and the depth into one index: depth 3 of dimension 2 is
                    // 2 * 256 + 3 = 515. LinkCategories takes it apart again by division and
                    // remainder, so both places must use the same factor and depths must stay
                    // below 256.
                    const auto index = dim->index * 256 +
                                       static_cast<std::uint32_t>(dimension.levels.size());
                    if (!AddId(s.Int(0), CubeModel::Kind::Level, index, "a level")) return false;
                    dimension.levels.push_back(std::move(level));
                    return true;
                  }))
    return false;
  // Checked once the tables are read, because the measures dimension may stand at any position.
  // LoadMeasures depends on there being one.
  if (model_.measures_dimension == kNone) return Corrupt("The cube has no measures dimension.");
  for (const Dimension& dimension : model_.dimensions)
    if (dimension.levels.empty())
      return Corrupt("Dimension " + win::Windows1252ToUtf8(dimension.code) + " has no levels.");
  return true;
}

// Only the row's own values are taken here; dimension, level and parent are left to
// LinkCategories. Sorting by ID makes the categories' indexes follow their IDs.
bool CubeLoader::LoadCategories() {
  // The category table of format 1 has no column for denied categories, and naming it would make
  // the statement fail. The constant 0 takes its place, so the row code and its kinds stay the
  // same for both.
  const std::string select =
      std::string("SELECT id, dimension_id, parent_id, position, level_id, code, label, "
                  "non_rollup, ") +
      (model_.format_version >= 2 ? "denied" : "0") + " FROM category ORDER BY id";
  return ForEachRow(
      select,
      "iiniittii", [&](Statement& s) {
        if (model_.categories.size() == kMaxCategories)
          return TooLarge("The cube has more than " + std::to_string(kMaxCategories) +
                          " categories.");
        Category category;
        category.id = IdOf(s.Int(0));
        const std::int64_t non_rollup = s.Int(7);
        if (non_rollup < -32768 || non_rollup > 32767)
          return Corrupt("Category " + std::to_string(s.Int(0)) +
                         " has a non-rollup marker out of range.");
        category.non_rollup = static_cast<std::int16_t>(non_rollup);
        if (!Text(s, 5, "A category code", category.code) ||
            !Text(s, 6, "A category label", category.label))
          return false;
        if (category.code.empty())
          return Corrupt("Category " + std::to_string(s.Int(0)) + " has an empty code.");
        const auto index = static_cast<std::uint32_t>(model_.categories.size());
        if (!AddId(s.Int(0), CubeModel::Kind::Category, index, "a category")) return false;
        // Pushed in step with marked_denied_ and the model's categories. A check that fails
        // between them ends the load, so the three are never used at different lengths.
        pending_.push_back({s.Int(1), s.IsNull(2) ? 0 : s.Int(2), s.Int(3), s.Int(4)});
        marked_denied_.push_back(s.Int(8) != 0);
        model_.categories.push_back(std::move(category));
        return true;
      });
}

// Places each category under its dimension, level and parent. A child's level lies deeper than
// its parent's, so the trees hold no cycle and are at most kMaxLevels deep.
bool CubeLoader::LinkCategories() {
  // Child lists are built from this after all rows are linked. Appending in index order instead
  // would lose the positions the file gives.
  std::vector<std::tuple<std::uint32_t, std::int64_t, std::uint32_t>> order;  // parent, pos, child
  for (std::uint32_t i = 0; i < model_.categories.size(); ++i) {
    Category& category = model_.categories[i];
    const PendingCategory& pending = pending_[i];
    const std::string name = "Category " + std::to_string(category.id);
    const CubeModel::Entry* dim = Find(pending.dimension_id, CubeModel::Kind::Dimension);
    if (!dim) return Corrupt(name + " belongs to no dimension.");
    Dimension& dimension = model_.dimensions[dim->index];
    category.dimension = dim->index;
    const CubeModel::Entry* level = Find(pending.level_id, CubeModel::Kind::Level);
    // Dividing the level's packed index by 256 gives its dimension, so a level of another
    // dimension is refused even though its ID exists.
    if (!level || level->index / 256 != dim->index)
      return Corrupt(name + " names a level that its dimension does not have.");
    category.depth = level->index % 256;
    // Codes must be unique within a dimension only; the same code may stand in two dimensions.
    if (!dimension.categories_by_code.emplace(category.code, i).second)
      return Corrupt("Two categories of dimension " + win::Windows1252ToUtf8(dimension.code) +
                     " have the code " + win::Windows1252ToUtf8(category.code) + ".");
    ++dimension.category_count;
    // A category without a parent is its dimension's root. There must be exactly one, on depth 0:
    // a second is refused here, and a missing one after the loop.
    if (pending.parent_id == 0) {
      if (dimension.root != kNone)
        return Corrupt("Dimension " + win::Windows1252ToUtf8(dimension.code) + " has two roots.");
      if (category.depth != 0) return Corrupt(name + " is a root below the first level.");
      dimension.root = i;
      category.flags |= ZVDS_CAT_ROOT;
      continue;
    }
    const CubeModel::Entry* parent = Find(pending.parent_id, CubeModel::Kind::Category);
    if (!parent) return Corrupt(name + " has a parent that is not a category.");
    // Compares the IDs from the rows, not Category::dimension, because a parent with a higher
    // index has not been linked yet and its dimension is not set.
    if (pending_[parent->index].dimension_id != pending.dimension_id)
      return Corrupt(name + " has a parent in another dimension.");
    category.parent = parent->index;
    order.emplace_back(parent->index, pending.position, i);
  }
  for (const Dimension& dimension : model_.dimensions)
    if (dimension.root == kNone)
      return Corrupt("Dimension " + win::Windows1252ToUtf8(dimension.code) + " has no root category.");
  // Brings the children of one parent together, ordered by position. Children with equal positions
  // follow their index, and so their ID, which keeps the order the same on each load.
  std::sort(order.begin(), order.end());
  for (const auto& [parent, position, child] : order) {
    Category& category = model_.categories[child];
    // Left to this second pass because only now every depth is known. Since depths fall strictly
    // on the way up, each chain of parents ends at a category without one, which is the
    // dimension's single root, so the walks from the root reach every category.
    if (category.depth <= model_.categories[parent].depth)
      return Corrupt("Category " + std::to_string(category.id) +
                     " lies on a level no deeper than its parent's.");
    auto& children = model_.categories[parent].children;
    if (children.size() == 0xFFFF)
      return TooLarge("Category " + std::to_string(model_.categories[parent].id) +
                      " has more than 65535 children.");
    children.push_back(child);
  }
  return true;
}

// Needs LinkCategories done, as it compares the dimensions, depths and primary parents set there.
// The links are collected first and sorted afterwards, as for the primary children.
bool CubeLoader::LoadStepParents() {
  std::vector<std::tuple<std::uint32_t, std::int64_t, std::uint32_t>> order;  // parent, pos, child
  if (!ForEachRow("SELECT category_id, parent_id, position FROM step_parent",
                  "iii", [&](Statement& s) {
                    const CubeModel::Entry* child = Find(s.Int(0), CubeModel::Kind::Category);
                    const CubeModel::Entry* parent = Find(s.Int(1), CubeModel::Kind::Category);
                    if (!child || !parent)
                      return Corrupt("A step parent links IDs that are not categories.");
                    Category& category = model_.categories[child->index];
                    const Category& step_parent = model_.categories[parent->index];
                    const std::string name = "Category " + std::to_string(category.id);
                    if (step_parent.dimension != category.dimension)
                      return Corrupt(name + " has a step parent in another dimension.");
                    // Requires a strictly smaller depth, so step links cannot close a circle
                    // either. It also means that a root, at depth 0, can have no step parent.
                    if (step_parent.depth >= category.depth)
                      return Corrupt(name + " has a step parent on a level no higher than its own.");
                    // The primary parent counts too: a category named as a step child of its own
                    // parent would otherwise be met twice below it.
                    if (category.parent == parent->index ||
                        std::find(category.step_parents.begin(), category.step_parents.end(),
                                  parent->index) != category.step_parents.end())
                      return Corrupt(name + " has the same parent twice.");
                    // Leaves room for the primary parent in the count: 65534 step parents and the
                    // primary one make 65535.
                    if (category.step_parents.size() == 0xFFFE)
                      return TooLarge(name + " has more than 65535 parents.");
                    category.step_parents.push_back(parent->index);
                    order.emplace_back(parent->index, s.Int(2), child->index);
                    return true;
                  }))
    return false;
  std::sort(order.begin(), order.end());
  for (const auto& [parent, position, child] : order) {
    auto& step_children = model_.categories[parent].step_children;
    if (step_children.size() == 0xFFFF)
      return TooLarge("Category " + std::to_string(model_.categories[parent].id) +
                      " has more than 65535 step children.");
    step_children.push_back(child);
  }
  return true;
}

// The order matters: IndexLeavesBelow reads the ordinals NumberLeaves gives out. Both need the
// step children in place, since these decide what is a leaf. Nothing here can fail; the result
// only lets the call stand in Load's chain.
bool CubeLoader::IndexCategories() {
  NumberLeaves();
  for (Dimension& dimension : model_.dimensions) IndexLeavesBelow(dimension);
  SpreadDenied();
  return true;
}

// Leaves are numbered per dimension, so that the facts and the aggregation index small arrays.
void CubeLoader::NumberLeaves() {
  for (std::uint32_t i = 0; i < model_.categories.size(); ++i) {
    Category& category = model_.categories[i];
    // A category with step children alone is not a leaf either, as it takes its values from them.
    if (!category.children.empty() || !category.step_children.empty()) continue;
    Dimension& dimension = model_.dimensions[category.dimension];
    category.leaf_ordinal = static_cast<std::uint32_t>(dimension.leaves.size());
    dimension.leaves.push_back(i);
  }
}

// Walks the primary tree depth first, listing the leaves in the order it reaches them, so that the
// leaves below each plain category lie together in the list.
void CubeLoader::IndexLeavesBelow(Dimension& dimension) {
  // Keeps its own stack instead of recursing. A category gets its start in tree_leaves when it is
  // entered and its count when it is left, after everything below it has been listed.
  if (dimension.root == kNone) return;
  struct Visit {
    std::uint32_t category;
    std::size_t next_child = 0;
    // Stays true while the leaves below can be given as one unbroken stretch of tree_leaves: no
    // category from here down has step children, and none below has a non-rollup marker.
    bool plain = true;
  };
  std::vector<Visit> path{{dimension.root}};
  model_.categories[dimension.root].first_leaf_below = 0;
  while (!path.empty()) {
    Visit& visit = path.back();
    Category& category = model_.categories[visit.category];
    if (visit.next_child < category.children.size()) {
      // The counter moves on before the child is pushed, because the push may move the stack and
      // leave `visit` pointing at nothing. For the same reason the loop starts over right after
      // it.
      const std::uint32_t child = category.children[visit.next_child++];
      model_.categories[child].first_leaf_below =
          static_cast<std::uint32_t>(dimension.tree_leaves.size());
      // From here the child is on top, and its parent is taken up again when the child has been
      // popped.
      path.push_back({child});
      continue;
    }
    if (category.leaf_ordinal != kNone) dimension.tree_leaves.push_back(category.leaf_ordinal);
    // Copied out of `visit`, which dies with the pop below, while the result is still needed for
    // the parent.
    const bool plain = visit.plain && category.step_children.empty();
    // With 4 leaves listed on entry and 7 on leaving, first_leaf_below is 4 and leaves_below is 3:
    // entries 4, 5 and 6. For a leaf itself the count is 1. A category that is not plain has its
    // start taken back to kNone, so the stretch cannot be used for it.
    if (plain)
      category.leaves_below =
          static_cast<std::uint32_t>(dimension.tree_leaves.size()) - category.first_leaf_below;
    else
      category.first_leaf_below = kNone;
    path.pop_back();
    // A non-rollup marker does not disturb the category that carries it, only those above, whose
    // total leaves it out or treats it otherwise. So it is added to the parent's state and not to
    // `plain` itself.
    if (!path.empty()) path.back().plain = path.back().plain && plain && category.non_rollup == 0;
  }
}

// A denied category denies everything below it on its primary path.
void CubeLoader::SpreadDenied() {
  // Starts at each root, which LinkCategories has made sure exists. Step children are not
  // followed, so a denied step parent does not deny them.
  for (const Dimension& dimension : model_.dimensions) {
    std::vector<std::uint32_t> pending{dimension.root};
    while (!pending.empty()) {
      Category& category = model_.categories[pending.back()];
      pending.pop_back();
      const std::uint32_t index = static_cast<std::uint32_t>(&category - model_.categories.data());
      // Parents are finished first, because children are added to the list only when their parent
      // is taken from it. The parent's flag is therefore final here, and a mark reaches any depth
      // in one pass.
      category.denied = marked_denied_[index] ||
                        (category.parent != kNone && model_.categories[category.parent].denied);
      pending.insert(pending.end(), category.children.begin(), category.children.end());
    }
  }
}

// Runs before LoadMeasures, which refuses a measure whose cell format is not registered yet.
bool CubeLoader::LoadCellFormats() {
  return ForEachRow("SELECT id, format FROM cell_format", "it", [&](Statement& s) {
    std::string format;
    if (!Text(s, 1, "A cell format", format) ||
        !CheckFormat("Cell format " + std::to_string(s.Int(0)), format) ||
        !AddId(s.Int(0), CubeModel::Kind::CellFormat, 0, "a cell format"))
      return false;
    model_.cell_formats[IdOf(s.Int(0))] = std::move(format);
    return true;
  });
}

bool CubeLoader::LoadCurrencies() {
  if (!ForEachRow("SELECT id, code, name, country, symbol, own_symbol, decimals, rate "
                  "FROM currency ORDER BY id",
                  "ittttiir", [&](Statement& s) {
                    Currency currency;
                    if (!Text(s, 1, "A currency code", currency.code) ||
                        !Text(s, 2, "A currency name", currency.name) ||
                        !Text(s, 4, "A currency symbol", currency.symbol))
                      return false;
                    std::string country;
                    if (!Text(s, 3, "A country", country)) return false;
                    const double rate = s.Real(7);
                    const std::int64_t decimals = s.Int(6);
                    // The sizes are tested with >= so that the copies below never fill the
                    // record's name and country fields: at least the last byte stays untouched.
                    if (currency.code.empty() || currency.code.size() > 3 ||
                        currency.name.size() >= sizeof currency.record.name ||
                        country.size() >= sizeof currency.record.country)
                      return Corrupt("Currency " + std::to_string(s.Int(0)) +
                                     " needs a code of 1 to 3 characters, a name under 120 and "
                                     "a country under 128.");
                    // The finite test is needed besides the sign: a comparison with NaN is false,
                    // so `rate <= 0` alone would let it through.
                    if (!std::isfinite(rate) || rate <= 0 || decimals < 0 || decimals > 9)
                      return Corrupt("Currency " + win::Windows1252ToUtf8(currency.code) +
                                     " needs a positive rate and 0 to 9 decimals.");
                    for (const Currency& other : model_.currencies)
                      if (other.code == currency.code)
                        return Corrupt("Two currencies have the code " +
                                       win::Windows1252ToUtf8(currency.code) + ".");
                    ZVDS_CURRENCY& record = currency.record;
                    std::memcpy(record.code, currency.code.data(), currency.code.size());
                    record.currency_id = IdOf(s.Int(0));
                    record.decimals = static_cast<std::uint32_t>(decimals);
                    record.flags = s.Int(5) ? ZVDS_CURRENCY_OWN_SYMBOL : 0;
                    std::memcpy(record.country, country.data(), country.size());
                    record.rate = rate;
                    std::memcpy(record.name, currency.name.data(), currency.name.size());
                    const auto index = static_cast<std::uint32_t>(model_.currencies.size());
                    if (!AddId(s.Int(0), CubeModel::Kind::Currency, index, "a currency"))
                      return false;
                    model_.currencies.push_back(std::move(currency));
                    return true;
                  }))
    return false;
  // Without a default in the cube table, the currency with the lowest ID takes its place, as the
  // rows were sorted by ID. A cube without currencies keeps the model's initial value.
  if (default_currency_ == 0) {
    if (!model_.currencies.empty()) model_.default_currency_id = model_.currencies[0].record.currency_id;
    return true;
  }
  if (!Find(default_currency_, CubeModel::Kind::Currency))
    return Corrupt("The cube's default currency is not one of its currencies.");
  model_.default_currency_id = IdOf(default_currency_);
  return true;
}

// Needs the categories linked and the cell formats and currencies loaded. Each row adds to a
// category that already exists, so a measure registers no ID of its own.
bool CubeLoader::LoadMeasures() {
  return ForEachRow(
      "SELECT category_id, value_kind, scale, format, cell_format_id, flags, currency_id, "
      "fact_column, calculation, operand_a, operand_b FROM measure ORDER BY category_id",
      "iiitninuinn", [&](Statement& s) {
        const CubeModel::Entry* entry = Find(s.Int(0), CubeModel::Kind::Category);
        const std::string name = "Measure " + std::to_string(s.Int(0));
        if (!entry) return Corrupt(name + " is not a category.");
        Category& category = model_.categories[entry->index];
        // The root is excluded by its missing parent: it stands for the dimension and cannot be a
        // measure.
        if (category.dimension != model_.measures_dimension || category.parent == kNone)
          return Corrupt(name + " is not a category below the measures dimension's root.");
        Measure measure;
        measure.category = entry->index;
        ZVDS_MEASURE& record = measure.record;
        record.measure_id = category.id;
        // These four stay in 64 bits until their ranges are checked; narrowed first, a value kind
        // of 65537 would pass as 1.
        const std::int64_t kind = s.Int(1);
        const std::int64_t scale = s.Int(2);
        const std::int64_t flags = s.Int(5);
        const std::int64_t calculation = s.Int(8);
        if (kind < ZVDS_VALUE_INT32 || kind > ZVDS_VALUE_DOUBLE || scale < -18 || scale > 18)
          return Corrupt(name + " needs a value kind of 1 to 3 and a scale of -18 to 18.");
        // Only 32-bit integers are divided by their scale; another kind would show it unused.
        if (kind != ZVDS_VALUE_INT32 && scale != 0)
          return Corrupt(name + " is of value kind " + std::to_string(kind) +
                         ", which takes no scale (only kind 1 does); its scale is " +
                         std::to_string(scale) + ".");
        // The file may set this one flag only. The mark for a calculated measure is derived from
        // the calculation below, so the two cannot disagree.
        if ((flags & ~std::int64_t{ZVDS_MEASURE_NO_CURRENCY}) != 0)
          return Corrupt(name + " has flags other than 4096.");
        if (calculation < ZVDS_CALC_NONE || calculation > ZVDS_CALC_RATIO)
          return Corrupt(name + " has an unknown calculation.");
        record.value_kind = static_cast<std::uint16_t>(kind);
        record.scale = static_cast<std::int16_t>(scale);
        record.flags = static_cast<std::uint32_t>(flags);
        record.calculation = static_cast<std::uint16_t>(calculation);
        if (!s.IsNull(4)) {
          if (!Find(s.Int(4), CubeModel::Kind::CellFormat))
            return Corrupt(name + " names a cell format the cube does not have.");
          record.cell_format_id = IdOf(s.Int(4));
        }
        if (!s.IsNull(6)) {
          if (!Find(s.Int(6), CubeModel::Kind::Currency))
            return Corrupt(name + " names a currency the cube does not have.");
          record.currency_id = IdOf(s.Int(6));
        }
        if (!Text(s, 3, "A measure format", measure.format) || !CheckFormat(name, measure.format) ||
            !Text(s, 7, "A fact column name", measure.fact_column))
          return false;
        // A measure is either stored, and names its fact column, or calculated, and names none. A
        // row that does both or neither is refused.
        if (calculation == ZVDS_CALC_NONE) {
          if (s.IsNull(7)) return Corrupt(name + " is stored but names no fact column.");
        } else {
          if (!s.IsNull(7)) return Corrupt(name + " is calculated but names a fact column.");
          record.flags |= ZVDS_MEASURE_CALCULATED;
          // The operands are only noted, since they may be measures that come later in the table.
          // A null becomes 0, which CheckHeight will not find, so a calculated measure needs both.
          record.operand_a = s.IsNull(9) ? 0 : IdOf(s.Int(9));
          record.operand_b = s.IsNull(10) ? 0 : IdOf(s.Int(10));
          category.flags |= ZVDS_CAT_CALCULATED;
        }
        category.flags |= ZVDS_CAT_MEASURE;
        // Set before the append, so that the size is the index the measure gets. CheckCalculations
        // and LoadDrillTargets use this map to tell measures from other categories.
        model_.measure_by_category[entry->index] =
            static_cast<std::uint32_t>(model_.measures.size());
        model_.measures.push_back(std::move(measure));
        return true;
      });
}

// Operands of calculated measures are measures, and chains of calculations end within
// kMaxCalculationDepth steps. Each measure's height (its longest chain down to stored measures)
// is worked out once, so shared steps cost nothing more.
bool CubeLoader::CheckCalculations() {
  // Waits until all measures are loaded, as an operand may have a higher ID than the measure built
  // on it.
  heights_.assign(model_.measures.size(), kUnknownHeight);
  for (std::uint32_t m = 0; m < model_.measures.size(); ++m)
    if (!CheckHeight(m, 0)) return false;
  return true;
}

// `steps` is the number of steps from the measure being checked down to `measure`.
bool CubeLoader::CheckHeight(std::uint32_t measure, std::uint32_t steps) {
  // Goes down depth first and leaves the measure's height in heights_. A stored measure has height
  // 0 and a ratio of two stored ones height 1; a measure built on that ratio and a stored one has
  // 2.
  const ZVDS_MEASURE& record = model_.measures[measure].record;
  auto fail = [&](const std::string& what) {
    return Corrupt("Measure " + std::to_string(record.measure_id) + what);
  };
  // Can be held across the recursion because heights_ got its full size before and does not grow.
  std::uint32_t& height = heights_[measure];
  // Covers three cases: the chain has come back to a measure still being followed, it is too long
  // already, or it would be with the known height added. A measure of height 2 reached after 3
  // steps makes a chain of 5.
  if (height == kInProgress || steps > kMaxCalculationDepth ||
      (height != kUnknownHeight && steps + height > kMaxCalculationDepth))
    return fail(" is calculated from itself or through more than " +
                std::to_string(kMaxCalculationDepth) + " steps.");
  if (height != kUnknownHeight) return true;
  // Must be set before the operands are followed. If A is calculated from B and B from A, the way
  // down from A meets A again with this mark and stops.
  height = kInProgress;
  std::uint32_t longest = 0;
  if (record.calculation != ZVDS_CALC_NONE) {
    // Both operands are followed for any calculation, and each must be a category that is also a
    // measure.
    for (std::uint32_t operand : {record.operand_a, record.operand_b}) {
      const CubeModel::Entry* entry = Find(operand, CubeModel::Kind::Category);
      const auto it = entry ? model_.measure_by_category.find(entry->index)
                            : model_.measure_by_category.end();
      if (it == model_.measure_by_category.end())
        return fail(" is calculated from something that is not a measure.");
      if (!CheckHeight(it->second, steps + 1)) return false;
      // The recursive call has just filled in the operand's height, or found it there, so it can
      // be read at once.
      longest = std::max(longest, heights_[it->second] + 1);
    }
  }
  height = longest;
  return true;
}

// Texts are kept by ID, not in a list, so the index registered for them is 0 and unused.
bool CubeLoader::LoadTexts() {
  return ForEachRow("SELECT id, kind, text FROM text", "iit", [&](Statement& s) {
    CubeModel::Text text;
    const std::int64_t kind = s.Int(1);
    if (kind < 0 || kind > 5) return Corrupt("Text " + std::to_string(s.Int(0)) + " has an unknown kind.");
    text.kind = static_cast<std::uint16_t>(kind);
    if (!Text(s, 2, "A text", text.text) ||
        !AddId(s.Int(0), CubeModel::Kind::Text, 0, "a text"))
      return false;
    model_.texts[IdOf(s.Int(0))] = std::move(text);
    return true;
  });
}

// Closes the reference noted by LoadCube. The kind is checked as well as the existence, so a text
// of another kind is not taken for the parent reference.
bool CubeLoader::LinkCube() {
  if (parent_text_ != 0) {
    if (!Find(parent_text_, CubeModel::Kind::Text) ||
        model_.texts[IdOf(parent_text_)].kind != ZVDS_TEXT_FORMAT)
      return Corrupt("The cube's parent reference is not a text of kind 5.");
    model_.parent_text_id = IdOf(parent_text_);
  }
  return true;
}

// Targets are kept in order of position. Measures must be loaded already, because a target may
// name one.
bool CubeLoader::LoadDrillTargets() {
  return ForEachRow(
      "SELECT type, scope, measure_id, category_id, identifier, description, properties, "
      "open_text, info, position FROM drill_target ORDER BY position",
      "iinnttttti", [&](Statement& s) {
        DrillTarget target;
        // Clamped, not cut: 4294967297 becomes 65535 where a plain cast would make it 1, a small
        // number CheckDrillTarget might take for a real type. A negative value becomes 0.
        target.type = static_cast<std::uint32_t>(std::clamp<std::int64_t>(s.Int(0), 0, 0xFFFF));
        target.scope = static_cast<std::uint32_t>(std::clamp<std::int64_t>(s.Int(1), 0, 0xFFFF));
        if (!s.IsNull(2)) {
          const CubeModel::Entry* entry = Find(s.Int(2), CubeModel::Kind::Category);
          // Two steps, since measures share the categories' IDs: the ID must be a category, and
          // that category must be a measure.
          if (!entry || !model_.measure_by_category.count(entry->index))
            return Corrupt("A drill target names a measure the cube does not have.");
          target.measure_id = IdOf(s.Int(2));
        }
        if (!s.IsNull(3)) {
          if (!Find(s.Int(3), CubeModel::Kind::Category))
            return Corrupt("A drill target names a category the cube does not have.");
          target.category_id = IdOf(s.Int(3));
          // The target's own category opens the list; LoadDrillCategories appends the others.
          target.categories.push_back(target.category_id);
        }
        if (!Text(s, 4, "A drill target", target.identifier) ||
            !Text(s, 5, "A drill target", target.description) ||
            !Text(s, 6, "A drill target", target.properties) ||
            !Text(s, 7, "A drill target", target.open_text) ||
            !Text(s, 8, "A drill target", target.info))
          return false;
        std::string reason;
        // Called once the fields read above are filled; `reason` becomes the explanation of the
        // corrupt cube.
        if (!CheckDrillTarget(target, reason)) return Corrupt(reason);
        target.position = s.Int(9);
        model_.drill_targets.push_back(std::move(target));
        return true;
      });
}

bool CubeLoader::LoadDrillCategories() {
  bool present = false;
  // The catalog is asked first because a query on a table that is not there would fail to prepare
  // and be reported as a corrupt cube.
  if (!ForEachRow("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                  "name = 'drill_target_category'",
                  "i", [&](Statement& s) {
                    present = s.Int(0) > 0;
                    return true;
                  }))
    return false;
  if (!present) return true;  // written before cells named several categories
  // Looked up by position, so that a cube with many targets opens in time linear in its rows; a
  // position given twice belongs to its first target.
  std::unordered_map<std::int64_t, DrillTarget*> by_position;
  // The pointers stay good because the list of targets does not grow while they are in use.
  for (DrillTarget& target : model_.drill_targets)
    by_position.try_emplace(target.position, &target);
  return ForEachRow(
      "SELECT position, category_id FROM drill_target_category", "ii", [&](Statement& s) {
        const auto target = by_position.find(s.Int(0));
        if (target == by_position.end())
          return Corrupt("A drill target category names a drill target the cube does not have.");
        if (!Find(s.Int(1), CubeModel::Kind::Category))
          return Corrupt("A drill target names a category the cube does not have.");
        target->second->categories.push_back(IdOf(s.Int(1)));
        return true;
      });
}

bool CubeLoader::LoadFacts() {
  // An image that can supply the facts makes reading the table needless. If none is set, or it
  // answers false, the load goes on with the table, so a refusal here is not an error.
  if (facts_.from_image && facts_.from_image(model_, db_)) return true;
  FactTableSource source;
  source.db = &db_;
  source.rows = facts_.rows;
  source.workers = facts_.workers;
  source.progress = facts_.progress;
  source.image = facts_.image;
  if (held_) {
    // The lambda takes a copy of the path and the descriptor's number, so it does not depend on
    // this loader. The descriptor itself is not duplicated and must still be open when a
    // connection is made.
    source.connect = [held = *held_](Database& db, std::string& error) {
      return db.OpenReadOnly(held.path, held.file, error);
    };
  }
  std::string explanation;
  const std::uint16_t status = ReadFactTable(source, model_, explanation);
  return status == ZVDS_OK || Fail(status, std::move(explanation));
}

std::uint16_t CubeLoader::Load(std::string& explanation) {
  // The first step that answers false stops the chain, so each may count on those before it.
  // Moving one breaks that: measures need cell formats and currencies, the leaf index needs the
  // step children, and the facts come last, when the whole model is there.
  const bool loaded = CheckMarks() && CheckSize() && CheckObjects() && LoadCube() &&
                      LoadDimensions() && LoadLevels() && LoadCategories() && LinkCategories() &&
                      LoadStepParents() && IndexCategories() && LoadCellFormats() &&
                      LoadCurrencies() && LoadMeasures() && CheckCalculations() && LoadTexts() &&
                      LinkCube() && LoadDrillTargets() && LoadDrillCategories() && LoadFacts();
  if (loaded) return ZVDS_OK;
  explanation = explanation_;
  return status_;
}

// Checks the file held before SQLite opens it and answers its size.
std::uint16_t CheckFileHead(const std::string& path, int file, std::uint64_t& size,
                            std::string& explanation) {
  // Asks about the open descriptor, not the path, so that the answers belong to the file that will
  // be read even if the name is given to another one meanwhile.
  struct stat info{};
  if (::fstat(file, &info) != 0) {
    explanation = "Cannot read " + path + ".";
    return ZVDS_E_READ_FAILED;
  }
  if (!S_ISREG(info.st_mode)) {
    explanation = path + " is not a file.";
    return ZVDS_E_NOT_A_CUBE;
  }
  if (static_cast<std::uint64_t>(info.st_size) > kMaxCubeFileBytes) {
    explanation = path + " is larger than a cube may be.";
    return ZVDS_E_CUBE_TOO_LARGE;
  }
  size = static_cast<std::uint64_t>(info.st_size);
  std::string head(kSqliteMagic.size(), '\0');
  // `pread` leaves the file's offset alone. A short file gives fewer bytes, and the text is cut to
  // them, so it cannot match the magic by its padding.
  const ssize_t got = ::pread(file, head.data(), head.size(), 0);
  if (got < 0) {
    explanation = "Cannot read " + path + ".";
    return ZVDS_E_READ_FAILED;
  }
  head.resize(static_cast<std::size_t>(got));
  // Tested before the SQLite magic, which a packed cube does not begin with, so that the user
  // learns what to do instead of hearing that it is no cube.
  if (IsPacked(head)) {
    explanation = path + " is a packed cube; it must be unpacked before it is opened.";
    return ZVDS_E_COMPRESSED;
  }
  // 512 bytes is the smallest page SQLite knows, so anything shorter cannot hold even one.
  if (head != kSqliteMagic || info.st_size < 512) {
    explanation = path + " is not a cube file.";
    return ZVDS_E_NOT_A_CUBE;
  }
  return ZVDS_OK;
}

// A file cut short, which SQLite finds damaged at its first read of a page past the end, is told
// so by the page count of its header (bytes 28-31, big-endian, valid while the change counter at
// 24-27 equals bytes 92-95; the page size at 16-17, 1 for 65536).
void TellCutShort(int file, std::uint64_t size, std::string& explanation) {
  // SQLite's file header is 100 bytes long. If they cannot all be read, the explanation stays as
  // it is; this function only ever replaces it with a more exact one.
  unsigned char head[100];
  if (::pread(file, head, sizeof head, 0) != static_cast<ssize_t>(sizeof head)) return;
  // Each byte is widened to an unsigned 32-bit number before the shift; left as an int, a byte of
  // 128 or more would be shifted into the sign bit.
  const auto word = [&](int at) {
    return std::uint32_t{head[at]} << 24 | std::uint32_t{head[at + 1]} << 16 |
           std::uint32_t{head[at + 2]} << 8 | head[at + 3];
  };
  const std::uint32_t page_size = std::uint32_t{head[16]} << 8 | head[17];
  const std::uint64_t pages = word(28);
  // The page size field has 16 bits and cannot hold 65536, so 1 stands for it: bytes 16 and 0 give
  // 4096, bytes 0 and 1 give 65536. The product is made in 64 bits, as the page count alone can
  // fill 32.
  const std::uint64_t bytes = pages * (page_size == 1 ? 65536 : page_size);
  if (word(24) == word(92) && bytes > size)
    explanation = PagesText("is cut short", size, pages, bytes);
}

// SQLite opens the files it keeps beside a cube in WAL mode by their names (following no link)
// when it first reads, and would wait for a writer on a FIFO put in place of one: each that is
// there must be a file that can be read, checked before, so that a refusal names it and says why.
std::uint16_t CheckFilesBeside(const std::string& path, const std::string& resolved,
                               std::string& explanation) {
  // Opens the names built from the resolved path, as SQLite will, but names the files in messages
  // by the path the caller gave.
  for (const char* suffix : {"-wal", "-shm"}) {
    const std::string beside = resolved + suffix;
    const std::string named = path + suffix + ", which SQLite reads beside the cube file";
    // Nonblocking, so that opening a FIFO returns at once and the check for a regular file can
    // refuse it. The descriptor serves the check only and is closed at the end of the round.
    win::UniqueFd file(::open(beside.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    // A missing file is the usual case, as SQLite keeps these only in WAL mode.
    if (!file && errno == ENOENT) continue;
    if (!file || ::fstat(file.get(), &info) != 0) {
      // Saved at once, because building the message makes calls that may change errno.
      const int error = errno;
      explanation = "Cannot open " + named + ": " + OpenErrorText(error) + ".";
      return StatusOfOpenError(error);
    }
    if (!S_ISREG(info.st_mode)) {
      explanation = named + ", is not a file.";
      return ZVDS_E_READ_FAILED;
    }
  }
  return ZVDS_OK;
}

}  // namespace

std::uint16_t StepFailure(sqlite3* db, std::string& explanation) {
  // The low byte of an extended code is its primary code: a failed read, 266, becomes 10,
  // SQLITE_IOERR. This way all kinds of I/O errors are treated alike.
  const int code = sqlite3_extended_errcode(db) & 0xFF;
  if (code != SQLITE_CANTOPEN && code != SQLITE_IOERR && code != SQLITE_PERM) {
    explanation = "The cube file is damaged: " + std::string(sqlite3_errmsg(db)) + ".";
    return ZVDS_E_CORRUPT_CUBE;
  }
  // The operating system's own error behind SQLite's, 0 if there is none. It makes the status more
  // exact; without it the general read failure is answered.
  const int error = sqlite3_system_errno(db);
  explanation = "The cube file cannot be read: " + std::string(sqlite3_errmsg(db)) +
                (error ? " (" + OpenErrorText(error) + ")" : "") + ".";
  return error ? StatusOfOpenError(error) : std::uint16_t{ZVDS_E_READ_FAILED};
}

// Describes a value for a message by its storage type and content. Text is shown up to 40 bytes, a
// blob not at all, and a null as "nothing".
std::string StoredValueText(sqlite3_stmt* stmt, int column) {
  constexpr std::size_t kShownBytes = 40;
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
      return "an integer (" + std::to_string(sqlite3_column_int64(stmt, column)) + ")";
    case SQLITE_FLOAT: {
      char number[32];
      // 15 significant digits, with sign, point and exponent, take well under the 32 bytes.
      std::snprintf(number, sizeof number, "%.15g", sqlite3_column_double(stmt, column));
      return std::string("a real number (") + number + ")";
    }
    // If byte 40 continues a character, the cut moves back to where that character starts: a
    // two-byte one at bytes 39 and 40 leaves 39 bytes shown. Cut inside it, the message would not
    // be valid UTF-8.
    case SQLITE_TEXT: {
      const std::string_view text(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                                  static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
      // Cut between characters, never inside one.
      std::size_t shown = std::min(text.size(), kShownBytes);
      while (shown < text.size() && shown > 0 && (text[shown] & 0xC0) == 0x80) --shown;
      return "text (\"" + std::string(text.substr(0, shown)) + (shown < text.size() ? "..." : "") +
             "\")";
    }
    case SQLITE_BLOB: return "a blob";
    default: return "nothing";
  }
}

// Expects a column that holds text. Text with content points to a column without a numeric type,
// while an empty one points to an empty field in an imported file, so the two get different
// advice.
std::string TextWhereNumberBelongs(sqlite3_stmt* stmt, int column, bool may_be_null) {
  if (sqlite3_column_bytes(stmt, column) > 0)
    return " Numbers are kept as text in a column declared without a numeric type, as the sqlite3 "
           "shell's .import declares the columns of a table it makes: make the table with INTEGER "
           "and REAL columns first, then import into it.";
  std::string advice =
      " The sqlite3 shell's .import stores an empty field of a CSV file as this empty text, "
      "whatever the column's type";
  // Setting the field to NULL helps only where null is allowed; elsewhere the advice ends with the
  // need for a value.
  if (!may_be_null) return advice + "; this column needs a value in every row.";
  advice += ": set such fields to NULL, which stands for nothing, after the import";
  // Both names are needed for the ready-made UPDATE statement; when SQLite gives none, the advice
  // stands without it.
  const char* table = sqlite3_column_table_name(stmt, column);
  const char* name = sqlite3_column_origin_name(stmt, column);
  if (table && name)
    advice +=
        std::string(" (UPDATE ") + table + " SET " + name + " = NULL WHERE " + name + " = '')";
  return advice + ".";
}

// On success the caller owns the open file through `file`, which must outlive the load. A link as
// the last part of the path is refused, and a FIFO cannot make the open wait; CheckFileHead turns
// it away later.
std::uint16_t HoldCubeFile(const std::string& path, win::UniqueFd& file, std::string& explanation) {
  file = win::UniqueFd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (file) return ZVDS_OK;
  const int error = errno;
  explanation = "Cannot open " + path + ": " + OpenErrorText(error) + ".";
  return StatusOfOpenError(error);
}

// Does not close `file`. The checks on the head and the side files come before SQLite opens
// anything, so that their refusals carry exact reasons in place of SQLite's general ones.
std::uint16_t LoadHeldCubeFile(const std::string& path, int file, CubeModel& model,
                               std::string& explanation, const FactLoading& facts) {
  std::uint64_t size = 0;
  if (const auto status = CheckFileHead(path, file, size, explanation)) return status;
  // Resolved once, so that every connection finds the files SQLite keeps beside the cube in the
  // same folder, whatever a link on the way points to meanwhile.
  const HeldCube held{WithResolvedFolders(path), file};
  if (const auto status = CheckFilesBeside(path, held.path, explanation)) return status;
  Database db;
  std::string error;
  if (!db.OpenReadOnly(held.path, held.file, error)) {
    explanation = "Cannot open " + path + ": " + error + ".";
    return ZVDS_E_NOT_A_CUBE;
  }
  // Filled apart from `model`, which is replaced only after the last step, so a caller may go on
  // using its old model when the load fails.
  CubeModel loaded;
  if (const auto status = CubeLoader(db, loaded, size, &held, facts).Load(explanation)) {
    // Only damage can come from a file cut short. This must run before the path is put in front,
    // because it may replace the explanation as a whole.
    if (status == ZVDS_E_CORRUPT_CUBE) TellCutShort(file, size, explanation);
    explanation = path + ": " + explanation;
    return status;
  }
  model = std::move(loaded);
  return ZVDS_OK;
}

// Opens the file and holds it for the length of the load; `file` gives it up on return, when no
// connection of the load needs it any more.
std::uint16_t LoadCubeFile(const std::string& path, CubeModel& model, std::string& explanation,
                           const FactLoading& facts) {
  win::UniqueFd file;
  if (const auto status = HoldCubeFile(path, file, explanation)) return status;
  return LoadHeldCubeFile(path, file.get(), model, explanation, facts);
}

// The form for a cube in memory. It has no file head or side files to check, and its size is that
// of the bytes. Without a held file, the facts are read with no means to open further connections
// and with the default options.
std::uint16_t LoadCubeBytes(const std::string& bytes, CubeModel& model, std::string& explanation) {
  Database db;
  std::string error;
  if (!db.OpenBytes(bytes, error)) {
    explanation = "The cube cannot be opened: " + error + ".";
    return ZVDS_E_NOT_A_CUBE;
  }
  CubeModel loaded;
  if (const auto status = CubeLoader(db, loaded, bytes.size()).Load(explanation)) return status;
  model = std::move(loaded);
  return ZVDS_OK;
}

}  // namespace zvds
