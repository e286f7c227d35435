/*
 * Checks the registry calls by creating keys, writing values and comparing what later calls
 * return. Handles go into one list that is closed after each test, so a test that closes a handle
 * or resets the registry itself must bring that list up to date. A failed read comes back as a
 * text with the status number, which lets one comparison cover content and error alike. Complete
 * lists of names are compared too, so leftovers from another test under the same key would break
 * them. The last test drives the failure hooks and shows that saved values survive a reset.
 */
#include "win/registry.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "win/registry_testing.h"

namespace {

// Five levels deep, so creating it in one call also has to create the missing levels above it.
constexpr const char* kSection = "Software\\Valtrane\\Zorvane for Excel\\6.6\\Sheet Preferences";

class RegistryTest : public ::testing::Test {
protected:
  void TearDown() override {
    // The results are ignored, because the list may hold a null handle from a failed Create or
    // Open, and closing that only answers ERROR_INVALID_HANDLE.
    for (win::HKEY key : opened_) win::RegCloseKey(key);
  }

  // Passes for a new key and for an existing one alike, since the disposition is not asked for. A
  // failure is recorded with EXPECT_EQ because ASSERT_EQ cannot be used in a function that returns
  // a value; the caller then goes on with a null handle.
  win::HKEY Create(win::HKEY parent, const char* path, win::REGSAM access = win::KEY_ALL_ACCESS) {
    win::HKEY key = nullptr;
    EXPECT_EQ(win::RegCreateKeyEx(parent, path, 0, nullptr, win::REG_OPTION_NON_VOLATILE, access,
                                  nullptr, &key, nullptr),
              win::ERROR_SUCCESS)
        << path;
    opened_.push_back(key);
    return key;
  }

  win::HKEY Open(win::HKEY parent, const char* path, win::REGSAM access = win::KEY_ALL_ACCESS) {
    win::HKEY key = nullptr;
    EXPECT_EQ(win::RegOpenKeyEx(parent, path, 0, access, &key), win::ERROR_SUCCESS) << path;
    opened_.push_back(key);
    return key;
  }

  // The size handed over counts the terminating NUL, so "10" is written as 3 bytes. Returns the
  // status unchecked, which lets tests use it for writes that must fail.
  static std::int32_t SetText(win::HKEY key, const char* name, const std::string& text) {
    return win::RegSetValueEx(key, name, 0, win::REG_SZ,
                              reinterpret_cast<const std::uint8_t*>(text.c_str()),
                              static_cast<std::uint32_t>(text.size() + 1));
  }

  static std::int32_t SetNumber(win::HKEY key, const char* name, std::uint32_t number) {
    return win::RegSetValueEx(key, name, 0, win::REG_DWORD,
                              reinterpret_cast<const std::uint8_t*>(&number), sizeof number);
  }

  // The text of a value as a caller with a generous buffer reads it; "<status N>" on failure.
  static std::string QueryText(win::HKEY key, const char* name) {
    // Large enough for the values these tests read; a longer one would come back as the status of
    // ERROR_MORE_DATA.
    char buffer[1024];
    std::uint32_t size = sizeof buffer;
    std::uint32_t type = 0;
    const std::int32_t status = win::RegQueryValueEx(
        key, name, nullptr, &type, reinterpret_cast<std::uint8_t*>(buffer), &size);
    // Tests compare against these numbers: 2 is ERROR_FILE_NOT_FOUND, 5 ERROR_ACCESS_DENIED, 6
    // ERROR_INVALID_HANDLE, 1011 ERROR_CANTOPEN and 1018 ERROR_KEY_DELETED.
    if (status != win::ERROR_SUCCESS) return "<status " + std::to_string(status) + ">";
    EXPECT_EQ(type, win::REG_SZ);
    // Holds only if the stored text ends in exactly one NUL and the reported size counts it.
    EXPECT_EQ(size, std::strlen(buffer) + 1);
    return buffer;
  }

  // The names an enumeration answers by index until ERROR_NO_MORE_ITEMS.
  template <typename Enumerate>
  static std::vector<std::string> Names(Enumerate enumerate) {
    std::vector<std::string> names;
    char name[256];
    for (std::uint32_t index = 0;; ++index) {
      // Capacity on the way in, length on the way out, so it must be set again for each index.
      // Left at 4 after "beta", it would be too small for "Gamma".
      std::uint32_t size = sizeof name;
      const std::int32_t status = enumerate(index, name, &size);
      if (status == win::ERROR_NO_MORE_ITEMS) return names;
      // Any other status ends the loop as well; a call that kept failing would otherwise never
      // reach ERROR_NO_MORE_ITEMS. The names gathered so far are still returned, but the test is
      // marked as failed.
      if (status != win::ERROR_SUCCESS) {
        ADD_FAILURE() << "status " << status;
        return names;
      }
      // Unlike the size of a text value, the length of a name leaves out the NUL.
      EXPECT_EQ(size, std::strlen(name));
      names.emplace_back(name);
    }
  }

  // The handle needs read access; without it the first call is refused, which counts as a test
  // failure and gives an empty list.
  static std::vector<std::string> SubkeyNames(win::HKEY key) {
    return Names([key](std::uint32_t index, char* name, std::uint32_t* size) {
      return win::RegEnumKeyEx(key, index, name, size, nullptr, nullptr, nullptr, nullptr);
    });
  }

  static std::vector<std::string> ValueNames(win::HKEY key) {
    return Names([key](std::uint32_t index, char* name, std::uint32_t* size) {
      return win::RegEnumValue(key, index, name, size, nullptr, nullptr, nullptr, nullptr);
    });
  }

  // Handles that TearDown closes. Remove an entry when a test closes it by hand, or it is closed a
  // second time.
  std::vector<win::HKEY> opened_;
};

TEST_F(RegistryTest, CreatesAndOpensKeysSeveralLevelsDeep) {
  win::HKEY key = nullptr;
  std::uint32_t disposition = 0;
  // One call creates both levels, and the backslash at the end adds no empty level.
  ASSERT_EQ(win::RegCreateKeyEx(win::HKEY_CURRENT_USER, "Software\\Valtrane\\", 0, nullptr, 0,
                                win::KEY_ALL_ACCESS, nullptr, &key, &disposition),
            win::ERROR_SUCCESS);
  EXPECT_EQ(disposition, win::REG_CREATED_NEW_KEY);
  // Closed here and not through the list, because the next call stores another handle in the same
  // variable.
  EXPECT_EQ(win::RegCloseKey(key), win::ERROR_SUCCESS);
  // The same path in other letter case and without the final backslash must find the key just
  // made, which the disposition proves.
  ASSERT_EQ(win::RegCreateKeyEx(win::HKEY_CURRENT_USER, "SOFTWARE\\valtrane", 0, nullptr, 0,
                                win::KEY_ALL_ACCESS, nullptr, &key, &disposition),
            win::ERROR_SUCCESS);
  EXPECT_EQ(disposition, win::REG_OPENED_EXISTING_KEY);
  opened_.push_back(key);

  win::HKEY deeper = Create(key, "Zorvane for Excel\\6.6");
  ASSERT_EQ(SetText(deeper, "Auto Load", "1"), win::ERROR_SUCCESS);
  EXPECT_EQ(QueryText(Open(win::HKEY_CURRENT_USER, "software\\VALTRANE\\zorvane FOR excel\\6.6\\"),
                      "auto load"),
            "1");
  // The name keeps the case of its creation, although it was later opened as "valtrane" and
  // "VALTRANE".
  EXPECT_EQ(SubkeyNames(Open(win::HKEY_CURRENT_USER, "Software")),
            std::vector<std::string>{"Valtrane"});

  // Starts as a non-null value so that the null check below proves that a failed open clears the
  // result.
  win::HKEY missing = reinterpret_cast<win::HKEY>(std::uintptr_t{1});
  EXPECT_EQ(
      win::RegOpenKeyEx(win::HKEY_CURRENT_USER, "Software\\Other", 0, win::KEY_READ, &missing),
      win::ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(missing, nullptr);
  // The key exists under HKEY_CURRENT_USER only; the hives do not share their keys.
  EXPECT_EQ(
      win::RegOpenKeyEx(win::HKEY_LOCAL_MACHINE, "Software\\Valtrane", 0, win::KEY_READ, &missing),
      win::ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, RefusesMalformedKeyPaths) {
  // An empty first level, an empty level in the middle, and a name of 256 characters, one more
  // than the 255 Windows allows for a key name.
  for (const std::string& path : {std::string("\\Software"), std::string("a\\\\b"),
                                  std::string("a\\") + std::string(256, 'k')}) {
    SCOPED_TRACE(path);
    win::HKEY key = nullptr;
    EXPECT_EQ(win::RegCreateKeyEx(win::HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0,
                                  win::KEY_ALL_ACCESS, nullptr, &key, nullptr),
              win::ERROR_BAD_PATHNAME);
    EXPECT_EQ(win::RegOpenKeyEx(win::HKEY_CURRENT_USER, path.c_str(), 0, win::KEY_READ, &key),
              win::ERROR_BAD_PATHNAME);
  }
}

TEST_F(RegistryTest, QueryFollowsThePlatformsBufferRules) {
  win::HKEY key = Create(win::HKEY_CURRENT_USER, kSection);
  ASSERT_EQ(SetText(key, "Maximum Number of Undos", "10"), win::ERROR_SUCCESS);
  // With "10" stored, 3 bytes are needed. Capacity 2 would hold the digits but not the NUL, so
  // nothing is copied and the filler stays; capacity 3 is the smallest that succeeds.
  struct Case {
    std::uint32_t capacity;
    bool with_buffer;
    std::int32_t status;
    const char* buffer_after;
  } cases[] = {
      {0, false, win::ERROR_SUCCESS, "zzzz"},   // the size alone
      {2, true, win::ERROR_MORE_DATA, "zzzz"},  // no room for the NUL
      {3, true, win::ERROR_SUCCESS, "10"},
      {100, true, win::ERROR_SUCCESS, "10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.capacity);
    // The filler shows whether the call wrote anything: it has to survive both the size-only query
    // and the one that is too small.
    char buffer[8] = "zzzz";
    std::uint32_t size = c.capacity;
    std::uint32_t type = 0;
    EXPECT_EQ(win::RegQueryValueEx(
                  key, "maximum number of undos", nullptr, &type,
                  c.with_buffer ? reinterpret_cast<std::uint8_t*>(buffer) : nullptr, &size),
              c.status);
    EXPECT_EQ(size, 3u);  // the text's size with its NUL, whatever the buffer
    EXPECT_EQ(type, win::REG_SZ);
    EXPECT_STREQ(buffer, c.buffer_after);
  }
  // The type, buffer and size may all be left out, which makes this a plain test for existence.
  EXPECT_EQ(win::RegQueryValueEx(key, "Missing", nullptr, nullptr, nullptr, nullptr),
            win::ERROR_FILE_NOT_FOUND);
  char buffer[4];
  // A buffer without a size gives the call no capacity to respect, so it is refused even though
  // the value exists.
  EXPECT_EQ(win::RegQueryValueEx(key, "Maximum Number of Undos", nullptr, nullptr,
                                 reinterpret_cast<std::uint8_t*>(buffer), nullptr),
            win::ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryTest, KeepsTextAndNumberValues) {
  win::HKEY key = Create(win::HKEY_CURRENT_USER, kSection);
  // A null name and an empty name both mean the default value of the key.
  ASSERT_EQ(SetText(key, nullptr, "default"), win::ERROR_SUCCESS);
  EXPECT_EQ(QueryText(key, ""), "default");
  EXPECT_EQ(QueryText(key, nullptr), "default");

  // A text is kept up to its first NUL, whether or not the size counted the NUL.
  const char text[] = "ab\0cd";
  // The size is 6: two letters, the inner NUL, two letters and the final NUL. Only "ab" is kept.
  ASSERT_EQ(win::RegSetValueEx(key, "Cut", 0, win::REG_SZ,
                               reinterpret_cast<const std::uint8_t*>(text), sizeof text),
            win::ERROR_SUCCESS);
  EXPECT_EQ(QueryText(key, "Cut"), "ab");
  // Two of the three letters are passed and no NUL. QueryText expects a size of 3 on reading, so
  // the NUL is added for the caller.
  ASSERT_EQ(win::RegSetValueEx(key, "Short", 0, win::REG_SZ,
                               reinterpret_cast<const std::uint8_t*>("xyz"), 2),
            win::ERROR_SUCCESS);
  EXPECT_EQ(QueryText(key, "Short"), "xy");

  // All 32 bits set, so a value that was narrowed or treated as signed text on its way would not
  // come back equal.
  ASSERT_EQ(SetNumber(key, "Column Width", 0xFFFFFFFFu), win::ERROR_SUCCESS);
  std::uint32_t number = 0, size = sizeof number, type = 0;
  ASSERT_EQ(win::RegQueryValueEx(key, "Column Width", nullptr, &type,
                                 reinterpret_cast<std::uint8_t*>(&number), &size),
            win::ERROR_SUCCESS);
  EXPECT_EQ(type, win::REG_DWORD);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(number, 0xFFFFFFFFu);

  const std::uint8_t bytes[3] = {1, 2, 3};
  // A REG_DWORD must be exactly 4 bytes; 3 are refused, and so is a type other than text or
  // number.
  EXPECT_EQ(win::RegSetValueEx(key, "Odd", 0, win::REG_DWORD, bytes, 3),
            win::ERROR_INVALID_PARAMETER);
  EXPECT_EQ(win::RegSetValueEx(key, "Odd", 0, 3 /* REG_BINARY */, bytes, 3),
            win::ERROR_INVALID_PARAMETER);
  // Status 2 shows that neither refused write left a value behind.
  EXPECT_EQ(QueryText(key, "Odd"), "<status 2>");
}

TEST_F(RegistryTest, ValueNamesKeepTheirFirstCase) {
  win::HKEY key = Create(win::HKEY_CURRENT_USER, kSection);
  ASSERT_EQ(SetText(key, "Auto Load", "1"), win::ERROR_SUCCESS);
  ASSERT_EQ(SetText(key, "Zeros", "1"), win::ERROR_SUCCESS);
  // Replaces the data of "Auto Load" but neither its name nor its place in the enumeration, so the
  // list below still starts with the first spelling.
  ASSERT_EQ(SetText(key, "AUTO LOAD", "0"), win::ERROR_SUCCESS);
  EXPECT_EQ(ValueNames(key), (std::vector<std::string>{"Auto Load", "Zeros"}));
  EXPECT_EQ(QueryText(key, "auto load"), "0");

  EXPECT_EQ(win::RegDeleteValue(key, "auto LOAD"), win::ERROR_SUCCESS);
  EXPECT_EQ(QueryText(key, "Auto Load"), "<status 2>");
  // Deleting again reports the missing value instead of quietly succeeding.
  EXPECT_EQ(win::RegDeleteValue(key, "Auto Load"), win::ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, EnumeratesSubkeysByNameAndValuesByCreation) {
  win::HKEY key = Create(win::HKEY_CLASSES_ROOT, "CLSID");
  // Created out of order on purpose. Subkeys come back sorted without regard to case; a plain byte
  // order would put "Gamma" before "beta".
  for (const char* name : {"beta", "Alpha", "Gamma"}) Create(key, name);
  // Values come back in the order they were written, so "z" stays first.
  for (const char* name : {"z", "a", "M"}) ASSERT_EQ(SetText(key, name, name), win::ERROR_SUCCESS);
  EXPECT_EQ(SubkeyNames(key), (std::vector<std::string>{"Alpha", "beta", "Gamma"}));
  EXPECT_EQ(ValueNames(key), (std::vector<std::string>{"z", "a", "M"}));

  char name[5];
  std::uint32_t size = 5;  // "Alpha" needs 6 with its NUL
  EXPECT_EQ(win::RegEnumKeyEx(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr),
            win::ERROR_MORE_DATA);
  // Set again because the failed call may have changed it. "beta" needs exactly 5 with its NUL, so
  // the same buffer now suffices.
  size = 5;
  EXPECT_EQ(win::RegEnumKeyEx(key, 1, name, &size, nullptr, nullptr, nullptr, nullptr),
            win::ERROR_SUCCESS);
  EXPECT_STREQ(name, "beta");

  char value_name[4];
  std::uint8_t data[2];
  // The name and the data have separate capacities, and the type is returned along with them. "a"
  // takes 2 bytes with its NUL, which just fills the data buffer.
  std::uint32_t name_size = sizeof value_name, data_size = sizeof data, type = 0;
  EXPECT_EQ(win::RegEnumValue(key, 1, value_name, &name_size, nullptr, &type, data, &data_size),
            win::ERROR_SUCCESS);
  EXPECT_STREQ(value_name, "a");
  EXPECT_STREQ(reinterpret_cast<const char*>(data), "a");
  // Three values have the indexes 0 to 2, so 3 is the first one past the end.
  EXPECT_EQ(win::RegEnumValue(key, 3, value_name, &name_size, nullptr, nullptr, nullptr, nullptr),
            win::ERROR_NO_MORE_ITEMS);

  // The longest names are counted without the NUL, 5 for "Alpha" and 1 for the values, while the
  // longest data includes it, 2 for "z". A caller has to add 1 to the name lengths only when
  // sizing buffers.
  std::uint32_t subkeys = 0, longest_subkey = 0, values = 0, longest_name = 0, longest_data = 0;
  ASSERT_EQ(win::RegQueryInfoKey(key, nullptr, nullptr, nullptr, &subkeys, &longest_subkey, nullptr,
                                 &values, &longest_name, &longest_data, nullptr, nullptr),
            win::ERROR_SUCCESS);
  EXPECT_EQ(subkeys, 3u);
  EXPECT_EQ(longest_subkey, 5u);
  EXPECT_EQ(values, 3u);
  EXPECT_EQ(longest_name, 1u);
  EXPECT_EQ(longest_data, 2u);
}

TEST_F(RegistryTest, DeletesOnlyKeysWithoutSubkeys) {
  win::HKEY parent = Create(win::HKEY_CLASSES_ROOT, "Prog.ID");
  win::HKEY child = Create(parent, "CLSID");
  // Gives the child a value, to show later that values do not prevent a key from being deleted;
  // only subkeys do.
  ASSERT_EQ(SetText(child, nullptr, "{1}"), win::ERROR_SUCCESS);

  EXPECT_EQ(win::RegDeleteKey(win::HKEY_CLASSES_ROOT, "Prog.ID"), win::ERROR_ACCESS_DENIED);
  // An empty path means the key behind the handle, here a hive, and that is refused.
  EXPECT_EQ(win::RegDeleteKey(win::HKEY_CLASSES_ROOT, ""), win::ERROR_ACCESS_DENIED);
  EXPECT_EQ(win::RegDeleteKey(win::HKEY_CLASSES_ROOT, "Prog.ID\\Missing"),
            win::ERROR_FILE_NOT_FOUND);
  ASSERT_EQ(win::RegDeleteKey(win::HKEY_CLASSES_ROOT, "prog.id\\clsid"), win::ERROR_SUCCESS);
  EXPECT_EQ(SubkeyNames(parent), std::vector<std::string>{});

  // A handle on a deleted key stays deleted, even when a key of that name comes back.
  Create(parent, "CLSID");
  // The name exists again at this point, yet the old handle still answers 1018: it belongs to the
  // deleted key and not to its path.
  EXPECT_EQ(QueryText(child, nullptr), "<status 1018>");
  EXPECT_EQ(SetText(child, "x", "y"), win::ERROR_KEY_DELETED);
  win::HKEY below = nullptr;
  EXPECT_EQ(win::RegOpenKeyEx(child, nullptr, 0, win::KEY_READ, &below), win::ERROR_KEY_DELETED);
  // Closing is the one call that still succeeds on such a handle, so the owner can release it as
  // usual.
  EXPECT_EQ(win::RegCloseKey(child), win::ERROR_SUCCESS);
  // Closed by hand above, so it must leave the list before TearDown runs. The entry is there
  // because Create added it.
  opened_.erase(std::find(opened_.begin(), opened_.end(), child));

  // The recreated subkey has to go first, or deleting the parent would be refused as above.
  ASSERT_EQ(win::RegDeleteKey(parent, "CLSID"), win::ERROR_SUCCESS);
  // A null path deletes the key of the handle itself, as the next write proves.
  ASSERT_EQ(win::RegDeleteKey(parent, nullptr), win::ERROR_SUCCESS);
  EXPECT_EQ(SetText(parent, "x", "y"), win::ERROR_KEY_DELETED);
}

TEST_F(RegistryTest, AnswersInvalidHandleForAnyHandleNotOpen) {
  win::HKEY closed = Create(win::HKEY_CURRENT_USER, "Software");
  ASSERT_EQ(win::RegCloseKey(closed), win::ERROR_SUCCESS);
  // The list held only the handle just closed, so it can be emptied as a whole.
  opened_.clear();
  // Null, a handle that was valid until a moment ago, and two numbers that no call handed out.
  // Each must give the same answer in every call below.
  const win::HKEY handles[] = {nullptr, closed,
                               reinterpret_cast<win::HKEY>(std::uintptr_t{0x1234567}),
                               reinterpret_cast<win::HKEY>(std::uintptr_t{0x80000003})};
  for (win::HKEY handle : handles) {
    SCOPED_TRACE(reinterpret_cast<std::uintptr_t>(handle));
    win::HKEY result = nullptr;
    char name[16];
    std::uint32_t size = sizeof name;
    EXPECT_EQ(win::RegCloseKey(handle), win::ERROR_INVALID_HANDLE);
    EXPECT_EQ(win::RegOpenKeyEx(handle, "x", 0, win::KEY_READ, &result), win::ERROR_INVALID_HANDLE);
    EXPECT_EQ(
        win::RegCreateKeyEx(handle, "x", 0, nullptr, 0, win::KEY_READ, nullptr, &result, nullptr),
        win::ERROR_INVALID_HANDLE);
    EXPECT_EQ(QueryText(handle, "x"), "<status 6>");
    EXPECT_EQ(SetText(handle, "x", "y"), win::ERROR_INVALID_HANDLE);
    EXPECT_EQ(win::RegDeleteValue(handle, "x"), win::ERROR_INVALID_HANDLE);
    EXPECT_EQ(win::RegDeleteKey(handle, "x"), win::ERROR_INVALID_HANDLE);
    EXPECT_EQ(win::RegEnumKeyEx(handle, 0, name, &size, nullptr, nullptr, nullptr, nullptr),
              win::ERROR_INVALID_HANDLE);
    EXPECT_EQ(win::RegEnumValue(handle, 0, name, &size, nullptr, nullptr, nullptr, nullptr),
              win::ERROR_INVALID_HANDLE);
    EXPECT_EQ(win::RegQueryValue(handle, "x", nullptr, nullptr), win::ERROR_INVALID_HANDLE);
  }
  // The predefined hives are never closed.
  EXPECT_EQ(win::RegCloseKey(win::HKEY_CURRENT_USER), win::ERROR_SUCCESS);
  // The write shows that the hive is still usable after a close that reported success.
  EXPECT_EQ(SetText(win::HKEY_CURRENT_USER, "x", "y"), win::ERROR_SUCCESS);
}

TEST_F(RegistryTest, HandlesDoOnlyWhatTheirAccessAllows) {
  // Made with full access first, because the restricted handles below can only open what is
  // already there.
  Create(win::HKEY_CURRENT_USER, "Software\\Existing");
  win::HKEY reader = Open(win::HKEY_CURRENT_USER, "Software", win::KEY_READ);
  win::HKEY writer = Open(win::HKEY_CURRENT_USER, "Software", win::KEY_SET_VALUE);
  win::HKEY result = nullptr;

  EXPECT_EQ(SetText(reader, "x", "y"), win::ERROR_ACCESS_DENIED);
  // No value "x" exists yet, but the answer is the refusal: access is checked before the value is
  // looked up.
  EXPECT_EQ(win::RegDeleteValue(reader, "x"), win::ERROR_ACCESS_DENIED);
  EXPECT_EQ(win::RegCreateKeyEx(reader, "New", 0, nullptr, 0, win::KEY_ALL_ACCESS, nullptr, &result,
                                nullptr),
            win::ERROR_ACCESS_DENIED);
  // Nothing has to be created here, so the call merely opens the key, and a handle with read
  // access is enough for that.
  EXPECT_EQ(win::RegCreateKeyEx(reader, "Existing", 0, nullptr, 0, win::KEY_ALL_ACCESS, nullptr,
                                &result, nullptr),
            win::ERROR_SUCCESS);
  opened_.push_back(result);

  EXPECT_EQ(SetText(writer, "x", "y"), win::ERROR_SUCCESS);
  // The right to write does not include reading. The reader then sees the new text, since both
  // handles stand for the same key.
  EXPECT_EQ(QueryText(writer, "x"), "<status 5>");
  EXPECT_EQ(QueryText(reader, "x"), "y");
  char name[16];
  std::uint32_t size = sizeof name;
  EXPECT_EQ(win::RegEnumKeyEx(writer, 0, name, &size, nullptr, nullptr, nullptr, nullptr),
            win::ERROR_ACCESS_DENIED);
  EXPECT_EQ(SubkeyNames(reader), std::vector<std::string>{"Existing"});
}

TEST_F(RegistryTest, OlderCallsWorkOnASubkeysDefaultValue) {
  // Creates both levels on the way. The size argument is 0, yet the whole text is stored, so its
  // length comes from the NUL.
  ASSERT_EQ(win::RegSetValue(win::HKEY_CLASSES_ROOT, "Prog.ID\\CLSID", win::REG_SZ, "{42}", 0),
            win::ERROR_SUCCESS);
  char buffer[1024];
  std::int32_t size = sizeof buffer;
  ASSERT_EQ(win::RegQueryValue(win::HKEY_CLASSES_ROOT, "prog.id\\clsid", buffer, &size),
            win::ERROR_SUCCESS);
  EXPECT_STREQ(buffer, "{42}");
  // Four characters and the NUL.
  EXPECT_EQ(size, 5);

  // A key without a default value reads as an empty text.
  size = sizeof buffer;
  ASSERT_EQ(win::RegQueryValue(win::HKEY_CLASSES_ROOT, "Prog.ID", buffer, &size),
            win::ERROR_SUCCESS);
  EXPECT_STREQ(buffer, "");
  // Just the NUL of the empty text.
  EXPECT_EQ(size, 1);

  // Room for the four characters but not for the NUL: the call fails and reports the 5 it needs.
  size = 4;
  EXPECT_EQ(win::RegQueryValue(win::HKEY_CLASSES_ROOT, "Prog.ID\\CLSID", buffer, &size),
            win::ERROR_MORE_DATA);
  EXPECT_EQ(size, 5);
  // Without a buffer the call succeeds and only reports the size.
  EXPECT_EQ(win::RegQueryValue(win::HKEY_CLASSES_ROOT, "Prog.ID\\CLSID", nullptr, &size),
            win::ERROR_SUCCESS);
  EXPECT_EQ(size, 5);
  EXPECT_EQ(win::RegQueryValue(win::HKEY_CLASSES_ROOT, "Missing", buffer, &size),
            win::ERROR_FILE_NOT_FOUND);
  // This older call takes text only, so another type is refused.
  EXPECT_EQ(win::RegSetValue(win::HKEY_CLASSES_ROOT, "x", win::REG_DWORD, "1", 0),
            win::ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryTest, ConnectsToTheLocalRegistryOnly) {
  win::HKEY hive = nullptr;
  ASSERT_EQ(win::RegConnectRegistry(nullptr, win::HKEY_CLASSES_ROOT, &hive), win::ERROR_SUCCESS);
  // Recorded at once, because the same variable is passed to further calls below.
  opened_.push_back(hive);
  // Written through the connected handle and read through the predefined one, to show that both
  // reach the same hive.
  EXPECT_EQ(SetText(Create(hive, ".tlr"), nullptr, "Tavirel.Report.3"), win::ERROR_SUCCESS);
  EXPECT_EQ(QueryText(Open(win::HKEY_CLASSES_ROOT, ".TLR"), nullptr), "Tavirel.Report.3");

  EXPECT_EQ(win::RegConnectRegistry("\\\\server", win::HKEY_CLASSES_ROOT, &hive),
            win::ERROR_BAD_NETPATH);
  // The key is open and valid, but only a predefined hive may be connected to.
  EXPECT_EQ(win::RegConnectRegistry(nullptr, Create(win::HKEY_CURRENT_USER, "x"), &hive),
            win::ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, TextConveniencesReadWithAFallbackAndCreateKeys) {
  // The key does not exist yet, so the fallback is returned.
  EXPECT_EQ(win::ReadRegistryText(win::HKEY_CURRENT_USER, kSection, "Auto Load", "1"), "1");
  ASSERT_EQ(win::WriteRegistryText(win::HKEY_CURRENT_USER, kSection, "Auto Load", "0"),
            win::ERROR_SUCCESS);
  // The fallback differs from the stored "0", so the result can only come from the registry.
  EXPECT_EQ(win::ReadRegistryText(win::HKEY_CURRENT_USER, kSection, "AUTO LOAD", "1"), "0");
  EXPECT_EQ(QueryText(Open(win::HKEY_CURRENT_USER, kSection), "Auto Load"), "0");

  ASSERT_EQ(SetNumber(Open(win::HKEY_CURRENT_USER, kSection), "Number", 7), win::ERROR_SUCCESS);
  // A number is not converted to text; a value of another type gives the fallback, as does the
  // null root below.
  EXPECT_EQ(win::ReadRegistryText(win::HKEY_CURRENT_USER, kSection, "Number", "text only"),
            "text only");
  EXPECT_EQ(win::ReadRegistryText(nullptr, kSection, "Auto Load", "fallback"), "fallback");
}

TEST_F(RegistryTest, InjectedFailuresHitTheCallsTheyName) {
  win::HKEY key = Create(win::HKEY_CURRENT_USER, kSection);
  ASSERT_EQ(SetText(key, "Zeros", "1"), win::ERROR_SUCCESS);

  // The query and the write use up the two failures. Closing in between does not count, and the
  // third call works again and finds "1", so the refused write changed nothing.
  win::testing::FailNextRegistryCalls(2, win::ERROR_ACCESS_DENIED);
  EXPECT_EQ(win::RegCloseKey(win::HKEY_CURRENT_USER), win::ERROR_SUCCESS);  // never injected
  EXPECT_EQ(QueryText(key, "Zeros"), "<status 5>");
  EXPECT_EQ(SetText(key, "Zeros", "0"), win::ERROR_ACCESS_DENIED);
  EXPECT_EQ(QueryText(key, "Zeros"), "1");

  // The path matches in any letter case and covers everything below it, so the deeper key that is
  // already open fails too. An unknown hive name is answered with false.
  ASSERT_TRUE(win::testing::FailRegistryCallsOn("HKEY_CURRENT_USER\\software\\valtrane",
                                                win::ERROR_CANTOPEN));
  EXPECT_FALSE(win::testing::FailRegistryCallsOn("HKEY_NOWHERE\\x", win::ERROR_CANTOPEN));
  EXPECT_EQ(QueryText(key, "Zeros"), "<status 1011>");
  win::HKEY result = nullptr;
  EXPECT_EQ(
      win::RegOpenKeyEx(win::HKEY_CURRENT_USER, "Software\\Valtrane", 0, win::KEY_READ, &result),
      win::ERROR_CANTOPEN);
  // The parent lies above the failing path, so it can be opened and still lists the key.
  EXPECT_EQ(SubkeyNames(Open(win::HKEY_CURRENT_USER, "Software")),
            std::vector<std::string>{"Valtrane"});

  // Ends the failure set on the path. The key and its value can be read afterwards, so what was
  // saved outlives the reset.
  win::testing::ResetRegistry();
  opened_.clear();
  key = Open(win::HKEY_CURRENT_USER, kSection);
  // Fails the saving and not the call itself. The write must report this and take its change back,
  // so "1" is still read.
  win::testing::FailNextRegistrySaves(1, win::ERROR_CANTWRITE);
  EXPECT_EQ(SetText(key, "Zeros", "0"), win::ERROR_CANTWRITE);
  EXPECT_EQ(QueryText(key, "Zeros"), "1");
  // Reading once more after a reset checks the saved state as well, not just the one in memory.
  win::testing::ResetRegistry();
  opened_.clear();
  EXPECT_EQ(QueryText(Open(win::HKEY_CURRENT_USER, kSection), "Zeros"), "1");
}

}  // namespace
