// The filter context of one crosstab: one category per dimension in the cube's dimension order,
// their IDs for the data server, the encoded text that query formulas carry, and the number
// format of the context's measure.
//
// The categories point into the cube's tree; the cube has its sheets rebind them whenever it
// drops the tree (Update).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class ZVDSCategory;
class ZVDSCube;

class CQueryContext {
public:
  CQueryContext() = default;
  CQueryContext(std::string_view encoded, ZVDSCube* cube);
  CQueryContext(const std::uint32_t* ids, std::int32_t count, ZVDSCube* cube);
  CQueryContext(const std::vector<ZVDSCategory*>& categories, ZVDSCube* cube);
  // The cube's default context when it is open, else empty.
  explicit CQueryContext(ZVDSCube* cube);
  // Every member, the format included.
  CQueryContext(const CQueryContext& other) = default;
  CQueryContext& operator=(const CQueryContext& other) = default;
  virtual ~CQueryContext() = default;

  // Equal encoded texts, case-sensitively.
  bool operator==(const CQueryContext& other) const { return encoded_ == other.encoded_; }

  const std::vector<ZVDSCategory*>& GetCategories() const { return categories_; }
  // Null outside the list.
  ZVDSCategory* operator[](std::int32_t index) const;
  const std::string& GetEncodedQueryContext() const { return encoded_; }
  // The IDs followed by 0; null when there are none.
  const std::uint32_t* GetQueryContext() const { return ids_.empty() ? nullptr : ids_.data(); }
  const std::string& GetFormat() const { return format_; }
  void SetFormat(std::string_view format) { format_ = format; }

  // Reads the encoded text over the cube's default context: every dimension the text names takes
  // the text's category, the others keep the default; the text is then written anew, one item per
  // dimension in the cube's order. On a closed cube the context holds the text alone. An item
  // naming a category the cube does not have (a file opened anew lost it) leaves its dimension at
  // the default and marks that place missing, whatever the text's shape (a report's filter names
  // only some dimensions); the text is then kept as given.
  std::uint16_t Set(std::string_view encoded, ZVDSCube* cube);
  // The given categories; a measures dimension root stands for its first measure.
  std::uint16_t Set(const std::vector<ZVDSCategory*>& categories, ZVDSCube* cube);
  // The first `count` IDs, their categories looked up in the cube.
  std::uint16_t Set(const std::uint32_t* ids, std::int32_t count, ZVDSCube* cube);
  // Puts the category in place of the one of its dimension.
  std::uint16_t SetInQueryContext(ZVDSCategory* category, ZVDSCube* cube);
  // Reads the encoded text again (after the cube's tree changed).
  std::uint16_t Update(ZVDSCube* cube);
  // Before the cube drops its tree: the context keeps its encoded text (and format) alone until
  // Update reads it again.
  void ReleaseCategories();

  // A place whose category the encoded text names but the cube does not have, and the codes that
  // name it there (empty where the text's XCodes are not the cube's).
  struct LostPlace {
    std::size_t slot = 0;
    std::string dimension_code;
    std::string category_code;
  };

  // Whether the category at that place stands in for one the cube no longer has; a context with
  // such a place answers no cell (status 8).
  bool IsMissing(std::size_t slot) const { return GetLostPlace(slot) != nullptr; }
  bool NamesMissingCategory() const { return !missing_.empty(); }
  // The lost category of that place; null when the place is not missing.
  const LostPlace* GetLostPlace(std::size_t slot) const;

  // The ID of the first category that is a measure (a measures dimension root counts); 0 if none.
  std::uint32_t GetMeasureID() const;
  // The ID of the measure the context's values are of (a folder or the measures root standing
  // for the first measure below it); 0 when there is none.
  std::uint32_t GetMeasureShown(ZVDSCube* cube) const;
  // The code of that measure's display currency; empty when there is none.
  std::string GetMeasureCurrency(ZVDSCube* cube) const;

private:
  void Clear();
  // The cube's dimension roots, the measures root replaced by its first measure.
  std::uint16_t SetDefaultQueryContext(ZVDSCube* cube, std::vector<ZVDSCategory*>& categories);
  std::uint16_t SetFromCategories(const std::vector<ZVDSCategory*>& categories, ZVDSCube* cube);

  std::vector<ZVDSCategory*> categories_;
  std::string encoded_;
  // The categories' IDs and a closing 0; empty when there are none.
  std::vector<std::uint32_t> ids_;
  std::string format_;
  // The places whose category the encoded text names but the cube does not have.
  std::vector<LostPlace> missing_;
};
