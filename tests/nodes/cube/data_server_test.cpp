// The node library's side of the data server: explanations, answers handed back, and the
// parameter blocks both sides exchange, read and written by both on the same bytes.
#include "nodes/cube/data_server.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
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

  std::uint16_t Open(const std::string& name, ZVDS_OPEN_ANSWER* answer) {
    ZVDS_CUBE_INFO info{};
    return zvdsOpenEx(handle_, name.c_str(), 0, 0, nullptr, nullptr, 0, 0, 0, &info, answer);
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

}  // namespace
