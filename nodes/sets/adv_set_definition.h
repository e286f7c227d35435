// Advanced subsets: the members of one dimension on the levels listed, restricted by included and
// excluded categories (each chosen under a drill path), by the name matches of find subsets and
// by at most one value restriction, with the order in which the user added those conditions.
//
// The find subsets and value restrictions are not the advanced subset's own: they live in the
// sheet's subset list, beside ordinary subsets. The advanced subset refers to a value
// restriction by its position among the list's value restrictions, and to a find subset by
// registering its ID with it. A copy detached from every list (MakeSafeCopy) keeps the positions
// but no registration, so no find or value restriction is in effect until a list is set.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "nodes/sets/set_definition.h"
#include "ole/handle_table.h"

class CFindSetDefinition;
class CValueSetDefinition;

class CAdvSetDefinition : public CSetDefinition {
public:
  // One condition in the order the user added them: an include (0), exclude (1), find (2) or
  // value (3) restriction and its index: a position in the include or exclude list, among
  // GetAllFindRestrictions, or among GetValueRestrictions.
  struct CSubsetOrder {
    SUBSET_RESTRICTION_TYPE kind = INCLUDE_RESTRICTION;
    std::int32_t index = 0;
    friend bool operator==(const CSubsetOrder&, const CSubsetOrder&) = default;
  };
  using CFindArray = std::vector<CFindSetDefinition*>;
  using CValueArray = std::vector<CValueSetDefinition*>;

  // Every advanced subset gets an ID of its own, kept for its life.
  explicit CAdvSetDefinition(CSetArray* set_list = nullptr);
  CAdvSetDefinition(const CAdvSetDefinition& source);
  // Unregisters from every find subset it uses.
  ~CAdvSetDefinition() override;
  CAdvSetDefinition& operator=(const CAdvSetDefinition& other) {
    operator=(static_cast<const CSetDefinition&>(other));
    return *this;
  }
  // The base part, then the subset list, include and exclude categories, levels, order and
  // selection; this subset then uses the find subsets the source uses (and no others); then the
  // codes. The ID stays.
  CAdvSetDefinition& operator=(const CSetDefinition& other) override;
  // What the two subsets hold: base parts, include and exclude categories, selected positions,
  // the selected value restrictions and the find subsets used, compared by content.
  bool operator==(const CSetDefinition& other) const override;
  // A copy using the same find subsets.
  std::unique_ptr<CSetDefinition> MakeCopy() const override;
  // A copy without subset list and without registrations.
  std::unique_ptr<CSetDefinition> MakeSafeCopy() const override;
  // False once any condition is set: levels, include or exclude categories, a find subset used
  // or a value restriction selected; always true without a subset list.
  bool NoRestrictions() const override;
  void RemoveRestriction(std::int32_t position) override;
  void ResetRestrictions() override;
  // Every evaluation asks the data server again: the find subsets and value restrictions used
  // may have changed.
  bool IsDirty() const override { return true; }
  void ExtractMetadata(CMetaSetNode* node, ZVDSCube* cube) override;
  void UpdateDefinition(ZVDSCube* cube) override;
  // Levels, included and excluded categories (with their drill paths) are kept by their codes.
  void ReleaseCategories() override;
  const std::uint8_t* GetSetExprPtr() override;
  // The selected value restriction's categories, when one is selected.
  std::vector<std::uint32_t> GetContext() override;

  std::int32_t GetID() const { return id_.handle(); }
  void SetArrayPtr(CSetArray* set_list) { set_list_ = set_list; }
  CSetArray* GetArrayPtr() const { return set_list_; }

  // The list's find subsets that apply to this subset's dimension (searching exactly that one).
  CFindArray GetAllFindRestrictions() const;
  CValueArray GetValueRestrictions() const;
  // The list's find subsets that list this subset as a user.
  CFindArray GetUsedFindRestrictions() const;

  // Include and exclude categories, each with its order entry.
  SET_STATUS Include(ZVDSCategory* category);
  SET_STATUS Exclude(ZVDSCategory* category);
  void RemoveParentageCondition(ZVDSCategory* category);
  // Position -1: a copy of `find` joins the subset list, used by this subset. Otherwise the
  // find subset at that position of GetAllFindRestrictions takes `find`'s search and is used.
  // 64 without a list or for a position outside it.
  SET_STATUS RestrictByFind(const CFindSetDefinition* find, std::int32_t position);
  // Uses (or stops using) the n-th find subset of the whole list.
  void SetFindSelState(std::int32_t n, bool select);
  void RemoveFindRestriction(std::int32_t n);
  void ResetFindRestrict();
  // With `replace` and a selection, the selected value restriction takes `value`; otherwise a
  // copy of `value` joins the list and is selected. 64 without a list.
  virtual SET_STATUS RestrictByValue(const CValueSetDefinition& value, bool replace);
  // A position among the value restrictions, or -1 for none.
  void SetSelectedValueRestriction(std::int32_t n);
  CValueSetDefinition GetSelectedValueRestriction() const;
  // What RemoveValueRestriction took out of the list: the restriction, where it stood, and the
  // choice each advanced subset of the list had made before, so that all of it can be put back.
  struct CRemovedValue {
    struct CChoice {
      CAdvSetDefinition* subset = nullptr;
      std::int32_t selected = -1;
      std::vector<CSubsetOrder> order;
    };
    std::unique_ptr<CSetDefinition> value;
    std::size_t list_position = 0;
    std::vector<CChoice> choices;
  };
  // False while another advanced subset of the list selects value restriction n.
  bool CanRemoveValue(std::int32_t n) const;
  // Takes value restriction n out of the list; the advanced subsets that selected a later one
  // keep their choice. Nothing is taken (a null value) for an n outside the list.
  CRemovedValue RemoveValueRestriction(std::int32_t n);
  // Puts a removed restriction back where it stood; the advanced subsets of the list that are
  // still there choose again as before the removal.
  void RestoreValueRestriction(CRemovedValue removed);
  // A value or find restriction of the list as it stood before an edit changed it in place (the
  // list's one is edited, not replaced), so that the edit can be taken back.
  struct CEditedRestriction {
    CSetDefinition* restriction = nullptr;
    std::unique_ptr<CSetDefinition> before;
  };
  // Restriction n of that kind as it stands now: a position among GetValueRestrictions or
  // GetAllFindRestrictions. Nothing (a null restriction) for another kind or an n outside.
  CEditedRestriction KeepBeforeEdit(SUBSET_RESTRICTION_TYPE kind, std::int32_t n) const;
  // Gives the kept restriction back what it held, while it is still in the list: a value
  // restriction all of it, a find restriction its search and alias (its users stay as they are).
  void RestoreEditedRestriction(const CEditedRestriction& edited);

  const std::vector<ZVDSCategory*>& GetIncludeCats() const { return include_; }
  const std::vector<ZVDSCategory*>& GetExcludeCats() const { return exclude_; }
  const std::vector<CSubsetOrder>& GetRestrictOrder() const { return order_; }
  std::int32_t GetCurValRestrict() const { return selected_value_; }
  // The first order position holding {kind, index}; -1 when none.
  std::int32_t GetPosition(SUBSET_RESTRICTION_TYPE kind, std::int32_t index) const;
  // The title of the category, the find subset's alias or the value restriction's name at that
  // order position; empty when its index names nothing.
  std::string GetRestrictionTitle(std::int32_t position) const;

  std::vector<ContextIndptCode>& GetLevelCodes() { return level_codes_; }
  std::vector<ContextIndptCode>& GetIncludeCodes() { return include_codes_; }
  std::vector<ContextIndptCode>& GetExcludeCodes() { return exclude_codes_; }
  std::vector<ContextIndptCode>& GetIncludeDrillPaths() { return include_paths_; }
  std::vector<ContextIndptCode>& GetExcludeDrillPaths() { return exclude_paths_; }

private:
  const std::uint8_t* GetAdvancedExpr();
  // The name matches of the find subsets used, each on the members term.
  void FindExpr();
  // The selected value restriction; null when the selection names none.
  CValueSetDefinition* SelectedValue() const;
  // Appends {kind, index} or, when `replace`, gives the first entry of that kind the index.
  void SetOrderEntry(SUBSET_RESTRICTION_TYPE kind, std::int32_t index, bool replace);
  void RemoveOrderEntry(const CSubsetOrder& entry);
  void RemoveOrderEntries(SUBSET_RESTRICTION_TYPE kind);
  void UnregisterFromFinds();
  // The categories of `codes`, each looked up under the category of its drill path, included or
  // excluded. False when the two lists differ in length.
  // The codes of the categories and of their drill paths, as BindCategories reads them.
  static void KeepCodes(const std::vector<ZVDSCategory*>& categories,
                        std::vector<ContextIndptCode>& paths, std::vector<ContextIndptCode>& codes);
  bool BindCategories(ZVDSCube* cube, const std::vector<ContextIndptCode>& paths,
                      const std::vector<ContextIndptCode>& codes, bool include);
  // The part MakeSafeCopy shares with assignment: the conditions and the codes.
  void CopyConditions(const CAdvSetDefinition& other);

  CSetArray* set_list_ = nullptr;
  ole::HandleRegistration<CAdvSetDefinition> id_{this};
  std::vector<ZVDSCategory*> include_;
  std::vector<ZVDSCategory*> exclude_;
  std::int32_t selected_value_ = -1;
  std::vector<CSubsetOrder> order_;
  std::vector<ContextIndptCode> level_codes_;
  std::vector<ContextIndptCode> include_codes_;
  std::vector<ContextIndptCode> exclude_codes_;
  std::vector<ContextIndptCode> include_paths_;
  std::vector<ContextIndptCode> exclude_paths_;
};
