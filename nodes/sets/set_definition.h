// A subset: a named selection of the members of one dimension that stands on a crosstab axis in
// place of single categories, evaluated anew by the data server from a byte program. Without a
// subclass the definition is the parentage subset: the members of a root category at the next
// level, the next two levels or the lowest level.
//
// A definition refers to the cube's categories (root and levels) without owning them; read from a
// report it holds codes only and is bound to an open cube by UpdateDefinition.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "nodes/sets/query_byte_array.h"
#include "ole/handle_table.h"
#include "zvds/zvds.h"

class CLabelNode;
class CMetaSetNode;
class CSetNode;
class ZVDSCategory;
class ZVDSCube;

// What an edit does with the subsets it affects.
enum OPTIONS : std::int32_t {
  DELETE_SUBSETS = 0,
  BREAK_SUBSETS = 1,
  ABORT_EDIT = 2,
};

class CSetDefinition {
public:
  enum SUBSET_TYPE : std::int32_t {
    NO_SUBSET_TYPE = 0,
    PARENTAGE_SUBSET = 1,
    FIND_SUBSET = 2,
    VALUE_RESTRICTION_SUBSET = 3,
    ADVANCED_SUBSET = 4,
  };
  // Results of the subset operations; any other value is a status of the data server.
  enum SET_STATUS : std::int32_t {
    SET_OK = 0,
    SET_ACCEPTED = 1,
    SET_NO_ROOT = 32,
    SET_NOTHING_FOUND = 64,
    SET_NO_TYPE = 128,
    SET_DIALOG_CANCELLED = 256,
  };
  enum VALUE_RESTRICTION_TYPE : std::int32_t {
    NO_VALUE_RESTRICTION = 0,
    LARGEST = 1,
    SMALLEST = 2,
    GREATER_THAN = 3,
    LESS_THAN = 4,
    BETWEEN = 5,
    GREATER_OR_EQUAL = 6,
    LESS_OR_EQUAL = 7,
    EQUAL_TO = 8,
  };
  enum SUBSET_RESTRICTION_TYPE : std::int32_t {
    INCLUDE_RESTRICTION = 0,
    EXCLUDE_RESTRICTION = 1,
    FIND_RESTRICTION = 2,
    VALUE_RESTRICTION = 3,
  };

  // A category by codes, which stay valid across connections; an empty category code stands for
  // the dimension itself.
  struct ContextIndptCode {
    std::string dimension_code;
    std::string category_code;
  };

  // One member of the last evaluation.
  struct CSetResult {
    std::uint32_t category_id = 0;
    std::int32_t index = -1;
    std::string title;
    std::string dimension_code;
    std::string category_code;
    ZVDS_CATEGORY record{};
  };

  // The query option word of an evaluation; the data server's.
  static constexpr std::uint32_t kEvaluateOptions = 0x58000;

  CSetDefinition();
  explicit CSetDefinition(SUBSET_TYPE type);
  // A copy as assignment makes it: dirty and without results.
  CSetDefinition(const CSetDefinition& source);
  virtual ~CSetDefinition();

  // The members anew from the data server when the definition changed. A failed query leaves no
  // members and the definition dirty, and answers the data server's status; the cube has shown
  // the data server's message.
  virtual SET_STATUS EvaluateSet(ZVDSCube* cube);
  // Title, alias, type, root, completeness, levels, root code and number of levels; the copy is
  // dirty and has no results.
  virtual CSetDefinition& operator=(const CSetDefinition& other);
  // Title and alias (exactly), type, the level pointers in order and the root pointer.
  virtual bool operator==(const CSetDefinition& other) const;
  virtual bool operator!=(const CSetDefinition& other) const { return !(*this == other); }
  virtual std::unique_ptr<CSetDefinition> MakeSafeCopy() const { return MakeCopy(); }
  virtual std::unique_ptr<CSetDefinition> MakeCopy() const;
  virtual bool NoRestrictions() const { return level_categories_.empty(); }
  virtual void RemoveRestriction(std::int32_t) {}
  virtual void ResetRestrictions();
  virtual bool IsDirty() const { return dirty_; }
  // Title, alias, root code and number of levels from the subset's metadata node; the definition
  // is then incomplete until UpdateDefinition binds it.
  virtual void ExtractMetadata(CMetaSetNode* node, ZVDSCube* cube);
  // Binds an incomplete definition to the open cube's categories.
  virtual void UpdateDefinition(ZVDSCube* cube);
  // Before the cube drops its category tree: keeps the codes that bind the definition again and
  // lets go of the categories. The definition is then incomplete until UpdateDefinition binds it
  // to the cube opened anew, and dirty, so that its members are asked for again.
  virtual void ReleaseCategories();
  // The program of the definition, or null when it has no root.
  virtual const std::uint8_t* GetSetExprPtr();
  // The evaluation context (a zero-terminated list of category IDs); empty for none.
  virtual std::vector<std::uint32_t> GetContext() { return {}; }

  // A new subset node for the definition with a label per member, nested by levels. It belongs
  // to `parent` when given, else to the caller.
  CSetNode* GetSetNodePtr(ZVDSCube* cube, CLabelNode* parent, bool common, CLabelNode* sibling,
                          bool before);

  std::string GetTitle() const { return title_; }
  // Only while the title is empty: a definition keeps its first title.
  void SetTitle(std::string title);
  std::string GetUserAlias() const { return alias_; }
  void SetUserAlias(std::string alias) { alias_ = std::move(alias); }
  SUBSET_TYPE GetType() const { return type_; }
  void SetType(SUBSET_TYPE type) { type_ = type; }
  ZVDSCategory* GetRootCatPtr() const { return root_; }
  std::uint32_t GetRootCatID() const;
  ContextIndptCode& GetRootCatCode() { return root_code_; }
  const ContextIndptCode& GetRootCatCode() const { return root_code_; }
  std::vector<ZVDSCategory*>& GetLevelCats() { return level_categories_; }
  std::vector<CSetResult>& GetSet() { return results_; }
  const std::vector<CSetResult>& GetSet() const { return results_; }
  const CQueryByteArray& GetExpression() const { return expression_; }
  bool ContainsResults() const { return !results_.empty(); }
  bool IsDefinitionComplete() const { return complete_; }

  // Marks dirty and drops the restrictions before the root changes; the root code stays.
  void SetRootCat(ZVDSCategory* root);
  // Always SET_OK; the definition is not marked dirty.
  SET_STATUS AddLevel(ZVDSCategory* level);
  void ResetLevelRestrict();
  // Everything but the alias and the root code.
  void ResetAll();
  bool IsEmpty() const { return NoRestrictions() && results_.empty(); }
  // The levels of `a` missing from `b`, then those of `b` missing from `a`.
  CSetDefinition& diff(const CSetDefinition& a, const CSetDefinition& b);
  SET_STATUS Validate();

  // The definition's ID for the navigator: a handle given on first request and kept for the
  // definition's life (a copy gets its own).
  ole::Handle GetHandle();

protected:
  void SetDirty() { dirty_ = true; }
  void SetComplete(bool complete) { complete_ = complete; }
  // By codes, for a definition read from a report; the root pointer waits for binding.
  void SetRootCat(std::string dimension_code, std::string category_code);
  void UpdateRootCat(ZVDSCube* cube);
  CQueryByteArray& Expression() { return expression_; }
  const std::uint8_t* GetParentageExpr();
  // A label per member under `parent`, in order.
  static void AddMemberLabels(bool common, const std::vector<CSetResult>& members,
                              CLabelNode* parent);
  // The cube's dimension roots in the cube's order.
  static std::vector<ZVDSCategory*> DimensionRoots(ZVDSCube* cube);

private:
  virtual SET_STATUS GenerateTree(ZVDSCube* cube, CSetNode* node, bool common);
  // Moves out of `remaining` every result on the level of the first one.
  static std::vector<CSetResult> ExtractNextLevel(std::vector<CSetResult>& remaining);
  // Moves out of `level` the members that lie below the category of `parent`.
  static SET_STATUS ExtractChildSet(ZVDSCube* cube, CLabelNode* parent,
                                    std::vector<CSetResult>& level,
                                    std::vector<CSetResult>& children);
  std::int32_t GetNumLevels() const { return number_of_levels_; }
  void SetNumLevels(std::int32_t levels) { number_of_levels_ = levels; }
  void CommonConstruct();

  std::string title_;
  std::string alias_;
  SUBSET_TYPE type_ = NO_SUBSET_TYPE;
  std::vector<ZVDSCategory*> level_categories_;
  std::vector<CSetResult> results_;
  CQueryByteArray expression_;
  ZVDSCategory* root_ = nullptr;
  bool dirty_ = false;
  bool complete_ = true;
  ContextIndptCode root_code_;
  std::int32_t number_of_levels_ = 0;
  std::unique_ptr<ole::HandleRegistration<CSetDefinition>> handle_;
};

// A sheet's subset list: the definitions it owns, in insertion order.
using CSetArray = std::vector<std::unique_ptr<CSetDefinition>>;

// A new definition of the class named, as a report reader asks for one; null for another name.
std::unique_ptr<CSetDefinition> CreateSetDefinition(std::string_view class_name);
