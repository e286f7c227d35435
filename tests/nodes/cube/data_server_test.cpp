// The node library's side of the data server: explanations, answers handed back, and the
// parameter blocks both sides exchange: the data server's blocks read and written by the node
// library on the same bytes, and the node library's blocks acted on by the data server.
#include "nodes/cube/data_server.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "nodes/cube/bes_stream.h"
#include "win/profile.h"
#include "zvds/zvds_testing.h"

namespace {

using ::testing::ElementsAre;
using Bytes = std::vector<std::uint8_t>;

std::string SamplePath(const std::string& file) {
  return std::string(ZVDS_SAMPLES_DIR) + "/" + file;
}

class DataServer : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_NE(handle_, 0u); }
  void TearDown() override {
    zvds::testing::ResetFaults();
    zvdsFinal(handle_);
  }

  std::uint16_t Open(const std::string& name, ZVDS_OPEN_ANSWER* answer,
                     ZVDS_CUBE_INFO* info = nullptr) {
    ZVDS_CUBE_INFO ignored{};
    return zvdsOpenEx(handle_, name.c_str(), 0, 0, nullptr, nullptr, 0, 0, 0,
                      info ? info : &ignored, answer);
  }

  std::uint8_t initial_answer_[ZVDS_INIT_ANSWER_SIZE] = {};
  std::uint32_t handle_ = zvdsInitialEx(0, initial_answer_);
};

// One item of a block, as any reader of the format sees it.
struct Item {
  enum Kind { kMark, kFlag, kPhrase, kUnsigned, kSigned, kText } kind;
  std::int64_t number = 0;
  std::string text;
};

// Reads a whole block of the given type and version item by item, as either side would.
std::vector<Item> ReadBlock(std::span<const std::uint8_t> block, std::uint8_t type,
                            std::uint32_t version) {
  BESStream stream(block);
  EXPECT_EQ(stream.Validate(type, version), BESStream::kOk);
  std::vector<Item> items;
  while (true) {
    std::int32_t flag = 0;
    std::uint8_t phrase = 0;
    std::uint32_t number = 0;
    std::int32_t value = 0;
    std::string text;
    if (stream.ReadFlag(flag) == BESStream::kOk) {
      items.push_back({Item::kFlag, flag, ""});
    } else if (stream.ReadPhraseMark(phrase) == BESStream::kOk) {
      items.push_back({Item::kPhrase, phrase, ""});
    } else if (stream.ReadUnsigned(number) == BESStream::kOk) {
      items.push_back({Item::kUnsigned, number, ""});
    } else if (stream.ReadSigned(value) == BESStream::kOk) {
      items.push_back({Item::kSigned, value, ""});
    } else if (stream.ReadString(text) == BESStream::kOk) {
      items.push_back({Item::kText, 0, text});
    } else {
      const std::uint8_t mark = stream.ReadMark();
      if (mark == BESStream::kEndMark) return items;
      EXPECT_LE(mark, BESStream::kLastUserMark);
      items.push_back({Item::kMark, mark, ""});
    }
  }
}

// The same items written by the node library's stream.
Bytes WriteBlock(std::uint8_t type, std::uint32_t version, const std::vector<Item>& items) {
  BESStream stream(type, version);
  for (const Item& item : items) {
    switch (item.kind) {
      case Item::kMark: stream.WriteUserMark(static_cast<std::uint8_t>(item.number)); break;
      case Item::kFlag: stream.WriteFlag(static_cast<std::int32_t>(item.number)); break;
      case Item::kPhrase: stream.WritePhraseMark(static_cast<std::uint8_t>(item.number)); break;
      case Item::kUnsigned: stream.WriteUnsigned(static_cast<std::uint32_t>(item.number)); break;
      case Item::kSigned: stream.WriteSigned(static_cast<std::int32_t>(item.number)); break;
      case Item::kText: stream.WriteString(item.text); break;
    }
  }
  stream.Close();
  return Bytes(stream.GetData(), stream.GetData() + stream.GetLength());
}

// Both sides agree on a block when the node library reads every item of the data server's
// bytes and, writing the same items, makes the same bytes.
void ExpectAgreement(std::span<const std::uint8_t> block, std::uint8_t type,
                     std::uint32_t version) {
  ASSERT_FALSE(block.empty());
  const std::vector<Item> items = ReadBlock(block, type, version);
  EXPECT_EQ(WriteBlock(type, version, items), Bytes(block.begin(), block.end()));
}

TEST_F(DataServer, InitialAnswerCarriesTheInstallType) {
  for (const std::uint32_t install_type : {1u, 2u}) {
    zvds::testing::SetInstallType(install_type);
    std::uint8_t answer[ZVDS_INIT_ANSWER_SIZE] = {};
    const std::uint32_t handle = zvdsInitialEx(0, answer);
    ASSERT_NE(handle, 0u);
    BESStream stream(answer);
    const std::span<const std::uint8_t> block(answer, static_cast<std::size_t>(stream.GetLength()));
    ExpectAgreement(block, 6, 1);

    ASSERT_EQ(stream.Validate(6, 1), BESStream::kOk);
    EXPECT_EQ(stream.ReadMark(), 2);
    std::uint32_t read = 0;
    ASSERT_EQ(stream.ReadUnsigned(read), BESStream::kOk);
    EXPECT_EQ(read, install_type);
    zvdsFinal(handle);
  }
}

TEST_F(DataServer, FileTypesJoinAnOpenDialogRequest) {
  const std::uint8_t* types = nullptr;
  ASSERT_EQ(zvdsGetFileTypes(0, &types), ZVDS_OK);
  const std::span<const std::uint8_t> block = DataServerBlock(types);
  ExpectAgreement(block, 12, 1);

  // The request of the cube-open dialog ends with the data server's file types.
  BESStream request(9, 1);
  request.WriteUserMark(1);
  request.WriteString("Zorvane Cubes (*.mdc)");
  ASSERT_EQ(request.Append(block), BESStream::kOk);
  request.Close();
  const std::vector<Item> items =
      ReadBlock({request.GetData(), static_cast<std::size_t>(request.GetLength())}, 9, 1);
  const std::vector<Item> types_items = ReadBlock(block, 12, 1);
  ASSERT_EQ(items.size(), 2 + types_items.size());
  for (std::size_t i = 0; i < types_items.size(); ++i) {
    EXPECT_EQ(items[2 + i].kind, types_items[i].kind);
    EXPECT_EQ(items[2 + i].number, types_items[i].number);
    EXPECT_EQ(items[2 + i].text, types_items[i].text);
  }
}

TEST_F(DataServer, RemoteCubesTellWhetherTheyMayBeExtracted) {
  const std::filesystem::path folder = std::filesystem::path(std::getenv("ZVXL_HOME")) / "cubes";
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(SamplePath("sales.mdc"), folder / "sales.mdc");
  ASSERT_TRUE(win::WritePrivateProfileString("Cubes-1", "Folder", folder.c_str(),
                                             "zvds-servers.ini"));
  for (const char* allowed : {"0", "1"}) {
    ASSERT_TRUE(win::WritePrivateProfileString("Cubes-1", "AllowSaveAs", allowed,
                                               "zvds-servers.ini"));
    OpenAnswer answer(0);
    const std::uint16_t connection = Open("ZVDSRemote;Cubes-1;sales.mdc", answer.get());
    ASSERT_NE(connection, 0) << DataServerExplanation(0);
    const std::span<const std::uint8_t> block = DataServerBlock(answer->permission);
    ExpectAgreement(block, 2, 1);

    BESStream permission(block);
    ASSERT_EQ(permission.Validate(2, 1), BESStream::kOk);
    EXPECT_EQ(permission.ReadMark(), 1);
    std::string key;
    ASSERT_EQ(permission.ReadString(key), BESStream::kOk);
    EXPECT_EQ(key, "SaveasMDC");
    EXPECT_EQ(permission.ReadMark(), 2);
    std::uint32_t permitted = 9;
    ASSERT_EQ(permission.ReadUnsigned(permitted), BESStream::kOk);
    EXPECT_EQ(permitted != 0, allowed[0] == '1');
    zvdsClose(connection);
  }
}

TEST_F(DataServer, LocalCubesHaveNoPermissionBlock) {
  OpenAnswer answer(0);
  const std::uint16_t connection = Open(SamplePath("sales.mdc"), answer.get());
  ASSERT_NE(connection, 0) << DataServerExplanation(0);
  EXPECT_TRUE(DataServerBlock(answer->permission).empty());
  zvdsClose(connection);
}

TEST_F(DataServer, AnswersAreHandedBackWhenTheirHolderGoes) {
  OpenAnswer open(0);
  const std::uint16_t connection = Open(SamplePath("sales.mdc"), open.get());
  ASSERT_NE(connection, 0) << DataServerExplanation(0);
  const std::uint32_t root = open->roots[0].category_id;
  const std::uint8_t program[] = {100,
                                  static_cast<std::uint8_t>(root),
                                  static_cast<std::uint8_t>(root >> 8),
                                  static_cast<std::uint8_t>(root >> 16),
                                  static_cast<std::uint8_t>(root >> 24),
                                  150,
                                  static_cast<std::uint8_t>(root),
                                  static_cast<std::uint8_t>(root >> 8),
                                  static_cast<std::uint8_t>(root >> 16),
                                  static_cast<std::uint8_t>(root >> 24),
                                  112,
                                  1,
                                  0};
  ZVDS_QX kept{};
  {
    QueryAnswer children(connection);
    ASSERT_EQ(zvdsQueryEx(connection, nullptr, program, 0x58000, nullptr, children.get()),
              ZVDS_OK);
    EXPECT_GT(children->count, 0u);
    kept = *children;
  }
  // The data server no longer knows the answer: it was handed back.
  EXPECT_EQ(zvdsDestroyAllocatedObject(connection, ZVDS_OBJECT_QUERY_ANSWER, &kept),
            ZVDS_E_INVALID_ARGUMENT);
  zvdsClose(connection);
}

TEST_F(DataServer, ExplanationsAreReadWholeUpToTheLongestBuffer) {
  const struct {
    std::size_t length;
    std::size_t kept;
  } cases[] = {{0, 0}, {511, 511}, {512, 512}, {1500, 1500}, {2047, 2047}, {3000, 2047}};
  for (const auto& c : cases) {
    const std::string explanation(c.length, 'e');
    zvds::testing::FailNextCall(ZVDS_E_ACCESS_DENIED, explanation);
    ZVDS_OPEN_ANSWER answer{};
    EXPECT_EQ(Open(SamplePath("sales.mdc"), &answer), 0);
    EXPECT_EQ(zvdsGetError(0), ZVDS_E_ACCESS_DENIED);
    EXPECT_EQ(DataServerExplanation(0), explanation.substr(0, c.kept)) << c.length;
  }
}

// The blocks the node library writes for the data server, built item by item as its callers do.

Bytes Closed(BESStream& stream) {
  EXPECT_EQ(stream.Close(), BESStream::kOk);
  return Bytes(stream.GetData(), stream.GetData() + stream.GetLength());
}

// The cell classes the host's preferences choose for suppression.
struct Classes {
  bool zeros = false;
  bool missing = false;
  bool divide_by_zero = false;
  bool overflow = false;
};

// The cube's filter query: type 1, version 2, and for each class its mark and its flag (5 zeros,
// 6 missing values, 7 division by zero, 8 overflow).
Bytes FilterParameters(const Classes& classes, std::uint8_t type = 1, std::uint32_t version = 2) {
  BESStream stream(type, version);
  stream.WriteUserMark(5);
  stream.WriteFlag(classes.zeros);
  stream.WriteUserMark(6);
  stream.WriteFlag(classes.missing);
  stream.WriteUserMark(7);
  stream.WriteFlag(classes.divide_by_zero);
  stream.WriteUserMark(8);
  stream.WriteFlag(classes.overflow);
  return Closed(stream);
}

// Each axis and the filtered data query carry a closed, empty block of the same type.
Bytes EmptyFilterParameters(std::uint8_t type = 1, std::uint32_t version = 2) {
  BESStream stream(type, version);
  return Closed(stream);
}

// The sheet's sub-cube save and the sub-cube refresh: type 4, version 1, user mark 1 and the
// cube's title or the parent cube's name.
Bytes ExtractionParameters(std::string_view name, std::uint8_t type = 4,
                           std::uint32_t version = 1) {
  BESStream stream(type, version);
  stream.WriteUserMark(1);
  stream.WriteString(name);
  return Closed(stream);
}

void StateLength(Bytes& block) {
  for (std::size_t i = 0; i < 4; ++i) {
    block[i] = static_cast<std::uint8_t>(block.size() >> (24 - 8 * i));
  }
}

// A closed block cut short after `kept` bytes and closed again there.
Bytes CutShort(const Bytes& block, std::size_t kept) {
  Bytes cut(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(kept));
  cut.push_back(BESStream::kEndMark);
  StateLength(cut);
  return cut;
}

struct SpoiltBlock {
  std::string name;
  Bytes bytes;
};

// A block of the node library's, built by `build` (type, version), spoilt each way the data
// server must refuse: of another type or version, cut short after each of `cuts` bytes, or ending
// before its end mark. Every block is held in exactly its stated bytes, so that a read past them
// is caught.
template <class Build>
std::vector<SpoiltBlock> Spoilt(Build build, std::uint8_t type, std::uint32_t version,
                                std::uint8_t other_type, const std::vector<std::size_t>& cuts) {
  std::vector<SpoiltBlock> blocks = {{"of another type", build(other_type, version)},
                                     {"of an older version", build(type, version - 1)},
                                     {"of a newer version", build(type, version + 1)}};
  const Bytes whole = build(type, version);
  for (const std::size_t kept : cuts) {
    blocks.push_back({"cut after " + std::to_string(kept) + " bytes", CutShort(whole, kept)});
  }
  Bytes unended(whole.begin(), whole.end() - 1);
  StateLength(unended);
  blocks.push_back({"without its end mark", unended});
  return blocks;
}

void ExpectRefused(std::uint16_t status, std::uint16_t connection) {
  EXPECT_EQ(status, ZVDS_E_BAD_PARAMETERS);
  EXPECT_EQ(zvdsGetError(connection), ZVDS_E_BAD_PARAMETERS);
  EXPECT_FALSE(DataServerExplanation(connection).empty());
}

using FilterAnswer = DataServerAnswer<ZVDS_FQ, ZVDS_OBJECT_FILTER_ANSWER>;

// One axis as the retrieval with suppression describes it: one-level members numbered from
// `first_id`, each expression "28 ID 27 1", and the axis's own empty block.
struct Axis {
  Axis(const std::vector<std::uint32_t>& categories, std::uint32_t first_id, bool suppress)
      : parameters(EmptyFilterParameters()) {
    for (const std::uint32_t category : categories) {
      members.push_back({first_id + static_cast<std::uint32_t>(members.size()), 0});
      expressions.push_back(28);
      for (int shift = 0; shift < 32; shift += 8) {
        expressions.push_back(static_cast<std::uint8_t>(category >> shift));
      }
      expressions.push_back(27);
      expressions.push_back(1);
    }
    spec = {static_cast<std::uint32_t>(members.size()), suppress ? 1 : 0,
            static_cast<std::uint32_t>(expressions.size()), members.data(), expressions.data(),
            parameters.data()};
  }
  Axis(const Axis&) = delete;
  Axis& operator=(const Axis&) = delete;

  std::vector<std::uint32_t> Ids() const {
    std::vector<std::uint32_t> ids;
    for (const ZVDS_AXIS_MEMBER& member : members) ids.push_back(member.member_id);
    return ids;
  }

  Bytes parameters;
  std::vector<ZVDS_AXIS_MEMBER> members;
  Bytes expressions;
  ZVDS_AXIS_SPEC spec{};
};

// The rows that a filter query marks, row axis first as the cube passes it; no column is marked,
// since the column axis does not ask for suppression.
std::vector<bool> MarkedRows(std::uint16_t connection, const Bytes& parameters,
                             std::vector<std::uint32_t> context, const Axis& rows,
                             const Axis& columns) {
  context.push_back(0);
  FilterAnswer answer(connection);
  EXPECT_EQ(zvdsFilterQuery(connection, 0, 0, parameters.data(), context.data(), 0, 0,
                            &rows.spec, &columns.spec, answer.get()),
            ZVDS_OK)
      << DataServerExplanation(connection);
  EXPECT_EQ(answer->row_count, rows.members.size());
  EXPECT_EQ(answer->column_count, columns.members.size());
  std::vector<bool> marked;
  for (std::uint32_t i = 0; i < answer->row_count; ++i) {
    marked.push_back(answer->rows[i].flags & ZVDS_FQ_SUPPRESSED);
  }
  for (std::uint32_t i = 0; i < answer->column_count; ++i) {
    EXPECT_EQ(answer->columns[i].flags, 0) << "column " << i;
  }
  return marked;
}

std::string Target(const std::string& folder_name, const std::string& file) {
  const auto folder = std::filesystem::path(std::getenv("ZVXL_HOME")) / folder_name;
  std::filesystem::create_directories(folder);
  return (folder / file).string();
}

std::string FileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

constexpr std::uint32_t k2024 = 102, kEurope = 301, kUS = 306, kRevenue = 501,
                        kMarginPercent = 505;

TEST_F(DataServer, FilterQueryMarksTheMembersOfTheClassesTheBlockChooses) {
  // Sales in the United States: a tent that sells, the kettle that sells nothing (zero revenue,
  // so its margin % divides by zero) and snowshoes that are not sold there (missing).
  const std::vector<std::uint32_t> items = {210, 213, 218};
  std::vector<std::uint32_t> months_2024;
  for (std::uint32_t month = 123; month <= 134; ++month) months_2024.push_back(month);
  // Status checks: Europe's sums overflow every measure below, Norway's fit.
  constexpr std::uint32_t kChecksEurope = 101, kChecksNorway = 110, kBig = 202, kLong = 203,
                          kHuge = 204;
  const std::vector<std::uint32_t> regions = {kChecksEurope, kChecksNorway};
  const std::vector<std::uint32_t> wide_measures = {kBig, kLong, kHuge};
  struct Case {
    const char* name;
    const char* cube;
    std::vector<std::uint32_t> context;
    const std::vector<std::uint32_t>& rows;
    const std::vector<std::uint32_t>& columns;
    Classes classes;
    std::vector<bool> marked;
  };
  const Case cases[] = {
      {"zeros", "sales.mdc", {kUS, kRevenue}, items, months_2024, {.zeros = true},
       {false, true, false}},
      {"missing values", "sales.mdc", {kUS, kRevenue}, items, months_2024, {.missing = true},
       {false, false, true}},
      {"zeros and missing values", "sales.mdc", {kUS, kRevenue}, items, months_2024,
       {.zeros = true, .missing = true}, {false, true, true}},
      {"no class", "sales.mdc", {kUS, kRevenue}, items, months_2024, {}, {false, false, false}},
      {"division by zero", "sales.mdc", {kUS, kMarginPercent}, items, months_2024,
       {.divide_by_zero = true}, {false, true, false}},
      {"zeros are not a division by zero", "sales.mdc", {kUS, kMarginPercent}, items,
       months_2024, {.zeros = true}, {false, false, false}},
      {"overflow", "checks.mdc", {}, regions, wide_measures, {.overflow = true}, {true, false}},
      {"every class but overflow", "checks.mdc", {}, regions, wide_measures,
       {.zeros = true, .missing = true, .divide_by_zero = true}, {false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenAnswer open(0);
    const std::uint16_t connection = Open(SamplePath(c.cube), open.get());
    ASSERT_NE(connection, 0) << DataServerExplanation(0);
    const Axis rows(c.rows, 1, true);
    const Axis columns(c.columns, 100, false);
    EXPECT_EQ(MarkedRows(connection, FilterParameters(c.classes), c.context, rows, columns),
              c.marked);

    // The data query of the rows that remain carries an empty block too.
    std::vector<std::uint32_t> remaining;
    for (std::size_t r = 0; r < c.marked.size(); ++r) {
      if (!c.marked[r]) remaining.push_back(rows.members[r].member_id);
    }
    const std::vector<std::uint32_t> column_ids = columns.Ids();
    std::vector<ZVDS_RESULT> results(remaining.size() * column_ids.size());
    EXPECT_EQ(zvdsFilterDataQuery(connection, EmptyFilterParameters().data(),
                                  static_cast<std::uint32_t>(remaining.size()), remaining.data(),
                                  static_cast<std::uint32_t>(column_ids.size()),
                                  column_ids.data(), results.data()),
              ZVDS_OK)
        << DataServerExplanation(connection);
    zvdsClose(connection);
  }
}

TEST_F(DataServer, FilterBlocksOfAnotherKindOrCutShortAreRefusedAndChangeNothing) {
  OpenAnswer open(0);
  const std::uint16_t connection = Open(SamplePath("sales.mdc"), open.get());
  ASSERT_NE(connection, 0) << DataServerExplanation(0);
  const std::vector<std::uint32_t> context = {kUS, kRevenue, 0};
  Axis rows({210, 211, 213}, 1, true);
  const Axis columns({123, 124}, 100, false);
  ASSERT_EQ(MarkedRows(connection, FilterParameters({.zeros = true}), {kUS, kRevenue}, rows,
                       columns),
            (std::vector<bool>{false, false, true}));
  // What the members kept from that query answer, before and after every refusal.
  const std::vector<std::uint32_t> row_ids = rows.Ids();
  const std::vector<std::uint32_t> column_ids = columns.Ids();
  ZVDS_RESULT untouched{};
  untouched.status = 0xEE;
  // The records as bytes, so that two answers compare whole.
  auto data_query = [&](const Bytes& parameters, Bytes& records) {
    std::vector<ZVDS_RESULT> results(row_ids.size() * column_ids.size(), untouched);
    const std::uint16_t status = zvdsFilterDataQuery(
        connection, parameters.data(), static_cast<std::uint32_t>(row_ids.size()),
        row_ids.data(), static_cast<std::uint32_t>(column_ids.size()), column_ids.data(),
        results.data());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(results.data());
    records.assign(bytes, bytes + results.size() * sizeof(ZVDS_RESULT));
    return status;
  };
  Bytes kept;
  ASSERT_EQ(data_query(EmptyFilterParameters(), kept), ZVDS_OK);

  // The version item ends at byte 8; each class is three bytes: its mark, the flag tag, the flag.
  const auto with_classes = [](std::uint8_t type, std::uint32_t version) {
    return FilterParameters({.zeros = true, .missing = true}, type, version);
  };
  for (const SpoiltBlock& bad : Spoilt(with_classes, 1, 2, 4, {6, 7, 9, 10, 19})) {
    SCOPED_TRACE("filter query block " + bad.name);
    FilterAnswer answer(connection);
    ExpectRefused(zvdsFilterQuery(connection, 0, 0, bad.bytes.data(), context.data(), 0, 0,
                                  &rows.spec, &columns.spec, answer.get()),
                  connection);
    EXPECT_EQ(answer->row_count + answer->column_count, 0u);
    EXPECT_EQ(answer->allocation, nullptr);
  }
  const Bytes classes = FilterParameters({.zeros = true});
  for (const SpoiltBlock& bad : Spoilt(EmptyFilterParameters, 1, 2, 4, {6, 7})) {
    SCOPED_TRACE("empty block " + bad.name);
    rows.spec.parameters = bad.bytes.data();
    FilterAnswer answer(connection);
    ExpectRefused(zvdsFilterQuery(connection, 0, 0, classes.data(), context.data(), 0, 0,
                                  &rows.spec, &columns.spec, answer.get()),
                  connection);
    EXPECT_EQ(answer->allocation, nullptr);
    rows.spec.parameters = rows.parameters.data();

    Bytes records;
    ExpectRefused(data_query(bad.bytes, records), connection);
    for (std::size_t i = 0; i < records.size(); i += sizeof(ZVDS_RESULT)) {
      EXPECT_EQ(records[i], untouched.status) << "record " << i / sizeof(ZVDS_RESULT);
    }
  }
  Bytes after;
  ASSERT_EQ(data_query(EmptyFilterParameters(), after), ZVDS_OK);
  EXPECT_EQ(after, kept);
  zvdsClose(connection);
}

TEST_F(DataServer, ExtractionBlockMakesASubcubeWhateverNameItCarries) {
  OpenAnswer open(0);
  const std::uint16_t parent = Open(SamplePath("sales.mdc"), open.get());
  ASSERT_NE(parent, 0) << DataServerExplanation(0);
  // The sheet's save sends the cube's title; the refresh the parent's name, a path that may be
  // long (a two-byte length) and is in Windows-1252.
  const std::string names[] = {"Sales", SamplePath("sales.mdc"), "",
                               "/Donn\xE9" "es/" + std::string(300, 'v') + ".mdc"};
  for (std::size_t i = 0; i < std::size(names); ++i) {
    SCOPED_TRACE(i);
    const std::string target = Target("extracts", "part-" + std::to_string(i) + ".mdc");
    const std::uint32_t roots[] = {k2024, kEurope, 0};
    ASSERT_EQ(zvdsExtractSubcubeEx(parent, target.c_str(), roots,
                                   ExtractionParameters(names[i]).data()),
              ZVDS_OK)
        << DataServerExplanation(parent);
    OpenAnswer part_answer(0);
    ZVDS_CUBE_INFO info{};
    const std::uint16_t part = Open(target, part_answer.get(), &info);
    ASSERT_NE(part, 0) << DataServerExplanation(0);
    EXPECT_EQ(std::uint32_t{info.flags} & ZVDS_CUBE_SUBCUBE, ZVDS_CUBE_SUBCUBE);
    EXPECT_EQ(part_answer->roots[0].category_id, k2024);
    EXPECT_EQ(part_answer->roots[2].category_id, kEurope);
    zvdsClose(part);
  }
  zvdsClose(parent);
}

TEST_F(DataServer, ExtractionBlocksOfAnotherKindOrCutShortAreRefusedAndChangeNothing) {
  OpenAnswer open(0);
  const std::uint16_t parent = Open(SamplePath("sales.mdc"), open.get());
  ASSERT_NE(parent, 0) << DataServerExplanation(0);
  const std::string earlier = Target("refused", "earlier.mdc");
  std::ofstream(earlier, std::ios::binary) << "an earlier sub-cube";
  const std::string fresh = Target("refused", "fresh.mdc");
  const std::uint32_t roots[] = {k2024, kEurope, 0};
  // "Sales": the version item ends at byte 8, the mark at 9, the text's tag and length at 11.
  const auto sales = [](std::uint8_t type, std::uint32_t version) {
    return ExtractionParameters("Sales", type, version);
  };
  for (const SpoiltBlock& bad : Spoilt(sales, 4, 1, 1, {6, 7, 8, 9, 10, 13, 15})) {
    SCOPED_TRACE(bad.name);
    ExpectRefused(zvdsExtractSubcubeEx(parent, earlier.c_str(), roots, bad.bytes.data()), parent);
    ExpectRefused(zvdsExtractSubcubeEx(parent, fresh.c_str(), roots, bad.bytes.data()), parent);
  }
  EXPECT_EQ(FileText(earlier), "an earlier sub-cube");
  // Nothing was written beside them either.
  std::vector<std::string> files;
  const std::filesystem::path folder = std::filesystem::path(earlier).parent_path();
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    files.push_back(entry.path().filename().string());
  }
  EXPECT_THAT(files, ElementsAre("earlier.mdc"));
  zvdsClose(parent);
}

}  // namespace
