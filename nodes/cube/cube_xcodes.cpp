// XCodes: the short codes that stand for dimension codes, category codes and whole contexts in
// query formulas, and the encoding and decoding of contexts.
#include <algorithm>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "common/zvds_wrappers.h"
#include "nodes/cube/zvds_cube.h"

namespace {

// Codes are written in base 206, digit d as the character 48 + d, so no code holds a blank, "!"
// or "&". Three digits give every code there is.
constexpr std::int32_t kXCodeBase = 206;
// 206 * 206 * 206 is 8,741,816, well within an int32. The numbers handed out run from 0 to one
// below it, the last that still fits in three digits.
constexpr std::int32_t kXCodeLimit = kXCodeBase * kXCodeBase * kXCodeBase;
constexpr std::size_t kMaxXCodeLength = 3;
// Three characters for the dimension, the "!", and three for the category: 3 + 1 + 3 = 7.
constexpr std::size_t kMaxItemLength = 7;

// The lowest digit comes out first, so each one is put in front of the others: 205 gives one
// character, 206 gives "10" and 207 gives "11". The loop runs at least once, so 0 becomes "0" and
// not an empty text.
std::string XCodeText(std::int32_t number) {
  std::string text;
  do {
    text.insert(text.begin(), static_cast<char>(48 + number % kXCodeBase));
    number /= kXCodeBase;
  } while (number > 0);
  return text;
}

// A code's characters as one number, the first in the highest byte; none for text no code has
// (longer than a code, or holding a zero byte).
std::optional<std::uint32_t> PackedXCode(std::string_view code) {
  // A leading zero byte would add nothing to the packed number, so such a text would be taken for
  // the shorter code after it.
  if (code.size() > kMaxXCodeLength || code.find('\0') != std::string_view::npos)
    return std::nullopt;
  std::uint32_t packed = 0;
  // Digits go up to character 48 + 205 = 253. Without the cast a signed char above 127 would be
  // negative and overwrite the higher bytes. "10" packs to 0x3130.
  for (const char c : code) packed = packed << 8 | static_cast<unsigned char>(c);
  return packed;
}

// Strips blanks only, not tabs or line ends. The result is a view into the caller's text and lives
// no longer than that.
std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The blank-separated items of a context, empty pieces left out.
std::vector<std::string_view> Items(std::string_view context) {
  // The items are views into the context, so its text must outlive them.
  std::vector<std::string_view> items;
  while (!context.empty()) {
    const std::size_t blank = context.find(' ');
    const std::string_view item = context.substr(0, blank);
    if (!item.empty()) items.push_back(item);
    if (blank == std::string_view::npos) break;
    context.remove_prefix(blank + 1);
  }
  return items;
}

// The dimension and category XCodes of an encoded item ("dimension!category", a further "!" in
// the category's part left out); nothing for text of another shape.
std::optional<std::pair<std::string, std::string>> ItemXCodes(std::string_view item) {
  item = item.substr(0, item.find(' '));
  const std::size_t mark = item.find('!');
  if (mark == std::string_view::npos || mark > kMaxXCodeLength || item.size() > kMaxItemLength) {
    return std::nullopt;
  }
  std::string category_xcode;
  for (const char c : item.substr(mark + 1)) {
    if (c != '!') category_xcode += c;
  }
  // The length check on the whole item does not bound this part: "1!23456" has seven characters,
  // yet its category has five.
  if (category_xcode.size() > kMaxXCodeLength) return std::nullopt;
  return std::pair{std::string(item.substr(0, mark)), std::move(category_xcode)};
}

}  // namespace

// Dimension codes, category codes and whole contexts share one map, so equal texts get the same
// XCode whatever they stand for. A known key answers its stored code; a new one takes the next
// free number.
std::uint16_t ZVDSCube::GetXCode(const std::string& key, std::string& code) {
  if (key.empty()) return kStatusFailure;
  // One search of each map for a new key: a drill makes a code for every new label.
  const auto [entry, added] = xcodes_.try_emplace(key);
  if (!added) {
    code = entry->second.Text();
    return kStatusOk;
  }
  // A code another key holds is passed over: a workbook's count may lie below the codes it lists
  // (edited by hand, or set through automation), and a code handed out twice would answer
  // another category's values.
  do {
    if (xcode_count_ < 0 || xcode_count_ >= kXCodeLimit) {
      // The entry was added before a code was found. Left behind, it would make the next call for
      // this key succeed with an empty code.
      xcodes_.erase(entry);
      return kStatusNoXCodeLeft;
    }
    // The count moves on even when the code turns out to be taken, so the next round tries the
    // following number. The reverse map refers to the key held in xcodes_ and keeps no copy of it.
    code = XCodeText(xcode_count_++);
  } while (!keys_by_code_.try_emplace(*PackedXCode(code), &entry->first).second);
  entry->second = CXCode(code.c_str());
  return kStatusOk;
}

// The count is what is about to be added to the entries already there. Both maps grow together, as
// each new key puts an entry in each.
void ZVDSCube::ReserveXCodes(std::size_t count) {
  xcodes_.reserve(xcodes_.size() + count);
  keys_by_code_.reserve(keys_by_code_.size() + count);
}

// Ties a key to a given code instead of the next free one. If another key already holds that code,
// both keys encode to it, but it goes on decoding to the earlier key.
void ZVDSCube::AddXMapEntry(const std::string& key, const CXCode& code) {
  if (const auto old = xcodes_.find(key); old != xcodes_.end()) {
    const auto reverse = keys_by_code_.find(*PackedXCode(old->second.Text()));
    // The old code may decode to a different key that held it first; that entry has to stay.
    if (reverse != keys_by_code_.end() && *reverse->second == key) keys_by_code_.erase(reverse);
  }
  const auto entry = xcodes_.insert_or_assign(key, code).first;
  keys_by_code_.try_emplace(*PackedXCode(code.Text()), &entry->first);
}

// Answers the address of the key inside the map, or null for a code that is malformed or was never
// given out.
const std::string* ZVDSCube::KeyOfXCode(std::string_view code) const {
  const std::optional<std::uint32_t> packed = PackedXCode(code);
  if (!packed) return nullptr;
  const auto found = keys_by_code_.find(*packed);
  return found == keys_by_code_.end() ? nullptr : found->second;
}

// With the count at 0 and both codes new, the dimension gets "0", the category "1", and the item
// reads "0!1". On failure the item is left as it was.
std::uint16_t ZVDSCube::EncodeQuery(const std::string& dimension_code,
                                    const std::string& category_code, std::string& item) {
  if (dimension_code.empty() || category_code.empty()) return kStatusFailure;
  std::string dimension_xcode, category_xcode;
  if (const std::uint16_t status = GetXCode(dimension_code, dimension_xcode)) return status;
  if (const std::uint16_t status = GetXCode(category_code, category_xcode)) return status;
  item = dimension_xcode + "!" + category_xcode;
  return kStatusOk;
}

// An ID the data server refuses is left out (asked once), and its status answered.
std::uint16_t ZVDSCube::EncodeQuery(const std::uint32_t* ids, std::string& context) {
  context.clear();
  std::uint16_t result = kStatusOk;
  // The list ends at the first zero ID; a null list gives an empty context and kStatusOk.
  for (const std::uint32_t* id = ids; id && *id; ++id) {
    ZVDS_CATEGORY record{};
    std::string dimension_code, category_code, item;
    std::uint16_t status = zvdsGetCategory(connection_, *id, &record);
    if (status == ZVDS_OK) {
      status = GetCategoryText(connection_, record.dimension_id, ZVDS_TEXT_CODE, dimension_code);
    }
    if (status == ZVDS_OK) {
      status = GetCategoryText(connection_, *id, ZVDS_TEXT_CODE, category_code);
    }
    if (status == ZVDS_OK) status = EncodeQuery(dimension_code, category_code, item);
    if (status != ZVDS_OK) {
      // When several IDs fail, the first failure is answered, and the IDs after it are still
      // encoded.
      if (result == kStatusOk) result = status;
      continue;
    }
    if (!context.empty()) context += ' ';
    context += item;
  }
  return result;
}

// The whole context is the key here, in the same map as single codes. Digits start at character
// 48, so no code contains "&" and the prefix tells an abbreviation from an item.
std::uint16_t ZVDSCube::AbreviateCIQ(const std::string& context, std::string& abbreviation) {
  if (context.empty()) return kStatusFailure;
  std::string code;
  if (const std::uint16_t status = GetXCode(context, code)) return status;
  abbreviation = "&" + code;
  return kStatusOk;
}

// Surrounding blanks are ignored. An unknown XCode is cleared in the caller's string, while `code`
// changes only on success.
std::uint16_t ZVDSCube::GetCategoryCodeFromXCode(std::string& xcode, std::string& code) const {
  const std::string* key = KeyOfXCode(Trim(xcode));
  if (!key) {
    xcode.clear();
    return kStatusFailure;
  }
  code = *key;
  return kStatusOk;
}

std::uint16_t ZVDSCube::GetDimID(const std::string& dimension_code, std::uint32_t& id) {
  if (zvdsFindDimension(connection_, dimension_code.c_str(), &id) == ZVDS_OK) return kStatusOk;
  const std::uint16_t capacity = info_.dimension_count;
  std::vector<std::uint32_t> ids(capacity);
  std::uint16_t count = 0;
  std::uint16_t status = zvdsGetDimensionList(connection_, ids.data(), capacity, &count);
  // The first call is sized by the cube's own dimension count. If that is 10 and the data server
  // reports 12, the list is enlarged to 12 and fetched once more.
  if (status == ZVDS_OK && count > capacity) {
    ids.assign(count, 0);
    status = zvdsGetDimensionList(connection_, ids.data(), static_cast<std::uint16_t>(ids.size()),
                                  &count);
  }
  if (status != ZVDS_OK) return kStatusFailure;
  // Drops unused zero slots when fewer came back, and never reads past the buffer when the count
  // still exceeds it.
  ids.resize(std::min<std::size_t>(count, ids.size()));
  for (const std::uint32_t dimension : ids) {
    std::string code;
    if (GetCategoryText(connection_, dimension, ZVDS_TEXT_CODE, code) == ZVDS_OK &&
        code == dimension_code) {
      id = dimension;
      return kStatusOk;
    }
  }
  return kStatusFailure;
}

std::uint16_t ZVDSCube::GetCatID(const std::string& dimension_code,
                                 const std::string& category_code, std::uint32_t& id) {
  if (!open_) return kStatusFailure;
  std::uint32_t dimension_id = 0;
  if (const std::uint16_t status = GetDimID(dimension_code, dimension_id)) return status;
  ZVDS_CATEGORY record{};
  const std::uint16_t status =
      zvdsFindCategory(connection_, dimension_id, category_code.c_str(), &record);
  if (status == ZVDS_OK) id = record.category_id;
  return status;
}

// Text that is not shaped like an item answers kStatusOk with ID 0, while a well-formed item with
// an unknown code answers a failure. Callers therefore test the ID as well as the status.
std::uint16_t ZVDSCube::GetCatID(std::string_view item, std::uint32_t& id) {
  id = 0;
  auto xcodes = ItemXCodes(item);
  if (!xcodes) return kStatusOk;
  std::string dimension_code, category_code;
  if (GetCategoryCodeFromXCode(xcodes->first, dimension_code) != kStatusOk ||
      GetCategoryCodeFromXCode(xcodes->second, category_code) != kStatusOk) {
    return kStatusFailure;
  }
  return GetCatID(dimension_code, category_code, id);
}

// Makes one slot for each "!" and a closing zero, so "1!2 3!4" gives three entries. An item that
// cannot be decoded leaves a zero in its own slot, so a zero may also stand before the end.
std::uint16_t ZVDSCube::DecodeQuery(std::string_view context, std::vector<std::uint32_t>& ids) {
  const std::size_t count = static_cast<std::size_t>(std::ranges::count(context, '!'));
  ids.assign(count + 1, 0);
  std::uint16_t status = kStatusOk;
  const std::vector<std::string_view> items = Items(context);
  for (std::size_t i = 0; i < std::min(count, items.size()); ++i) {
    std::uint32_t id = 0;
    status = GetCatID(items[i], id);
    ids[i] = status == kStatusOk ? id : 0;
  }
  return status;
}

std::uint16_t ZVDSCube::DecodeQuery(std::string_view context, std::vector<std::uint32_t>& ids,
                                    std::vector<ItemCodes>& items) {
  const std::uint16_t status = DecodeQuery(context, ids);
  // Runs parallel to `ids`, so the closing zero has an empty entry too.
  items.assign(ids.size(), {});
  const std::vector<std::string_view> texts = Items(context);
  for (std::size_t i = 0; i + 1 < ids.size() && i < texts.size(); ++i) {
    ItemCodes& item = items[i];
    // The dimension is decoded by itself, so an item whose category is unknown still tells its
    // dimension.
    std::string xcode(texts[i].substr(0, texts[i].find('!')));
    if (xcode.size() > kMaxXCodeLength ||
        GetCategoryCodeFromXCode(xcode, item.dimension_code) != kStatusOk) {
      continue;
    }
    if (GetDimID(item.dimension_code, item.dimension_id) != kStatusOk) item.dimension_id = 0;
    if (auto xcodes = ItemXCodes(texts[i])) {
      GetCategoryCodeFromXCode(xcodes->second, item.category_code);
    }
  }
  return status;
}

std::uint16_t ZVDSCube::DecodeQuery(std::string_view context, std::string& display) {
  std::vector<std::uint32_t> ids;
  DecodeQuery(context, ids);
  display.clear();
  std::uint16_t status = kStatusOk;
  for (std::size_t i = 0; i + 1 < ids.size(); ++i) {
    std::string label;
    status = GetCategoryText(connection_, ids[i], ZVDS_TEXT_LABEL, label);
    if (status != ZVDS_OK) continue;
    if (i > 0) display += " . ";
    display += label;
  }
  return status;
}

// Text without items answers true, as there is nothing to refuse.
bool ZVDSCube::NamesOnlyCategories(std::string_view text) {
  return std::ranges::all_of(Items(text), [this](std::string_view item) {
    // The decoder reads "1!2!3" as "1!23"; no item is written so.
    std::uint32_t id = 0;
    return std::ranges::count(item, '!') == 1 && GetCatID(item, id) == kStatusOk && id != 0;
  });
}

// A dimension that cannot be inserted into the set was seen before, which ends the search. Items
// that do not decode are passed over.
bool ZVDSCube::NamesADimensionTwice(std::string_view text) {
  std::set<std::uint32_t> dimensions;
  return std::ranges::any_of(Items(text), [&](std::string_view item) {
    std::uint32_t id = 0;
    ZVDS_CATEGORY record{};
    return GetCatID(item, id) == kStatusOk && id != 0 &&
           zvdsGetCategory(connection_, id, &record) == ZVDS_OK &&
           !dimensions.insert(record.dimension_id).second;
  });
}

// Merges two contexts, with `b` taking precedence. If `a` names product P1 and year Y1 and `b`
// names product P2, the result is P2, Y1 and a closing zero: a replacement keeps its place, and a
// new dimension goes to the end.
std::uint16_t ZVDSCube::GetContextIDs(std::string_view a, std::string_view b,
                                      std::vector<std::uint32_t>& ids, std::uint32_t& measure_id,
                                      std::string& measure_title) {
  std::vector<ZVDSCategory*> kept;
  auto take = [&](std::string_view context, bool replace) {
    std::vector<std::uint32_t> decoded;
    DecodeQuery(context, decoded);
    for (const std::uint32_t id : decoded) {
      ZVDSCategory* category = id ? GetCategoryNodeFromID(id) : nullptr;
      if (!category) continue;
      // Measures are reported apart from the IDs. The last one found wins, so one in `b` overrides
      // one in `a`; without any, the caller's measure values stay unchanged.
      if (category->IsMeasure(false)) {
        measure_id = id;
        measure_title = category->GetTitle();
        continue;
      }
      const auto same = std::ranges::find_if(kept, [&](ZVDSCategory* k) {
        return k->GetDimensionRoot() == category->GetDimensionRoot();
      });
      if (replace && same != kept.end()) {
        *same = category;
      } else {
        kept.push_back(category);
      }
    }
  };
  take(a, false);
  take(b, true);
  ids.clear();
  for (ZVDSCategory* category : kept) ids.push_back(category->GetCategoryID());
  ids.push_back(0);
  return kStatusOk;
}
