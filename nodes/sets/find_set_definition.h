// Find subsets: the categories whose names match a search text, in one dimension or in all of
// them. A find subset stands on an axis by itself (its members flat under the subset's heading)
// or restricts advanced subsets, which register themselves as its users.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "nodes/sets/set_definition.h"

class CAdvSetDefinition;
class CMetaFindSetNode;

// A definition that keeps the IDs of the advanced subsets using it, each once.
class CUtilSetDefinition : public CSetDefinition {
public:
  CUtilSetDefinition() = default;
  explicit CUtilSetDefinition(SUBSET_TYPE type) : CSetDefinition(type) {}
  CUtilSetDefinition(const CUtilSetDefinition& source) : CSetDefinition(source) {
    users_ = source.users_;
  }
  CUtilSetDefinition& operator=(const CUtilSetDefinition& other) {
    operator=(static_cast<const CSetDefinition&>(other));
    return *this;
  }
  // The base part, then the users when `other` keeps some.
  CUtilSetDefinition& operator=(const CSetDefinition& other) override;

  void AddSet(const CAdvSetDefinition* subset);
  // The first occurrence of the subset's ID.
  void RemoveSet(const CAdvSetDefinition* subset);
  bool IsUsedBy(const CAdvSetDefinition* subset) const;
  bool IsUsedByAny() const { return !users_.empty(); }
  // The first occurrence of `from`'s ID becomes `to`'s.
  void Replace(const CAdvSetDefinition* from, const CAdvSetDefinition* to);
  void ResetFindRestrict() { users_.clear(); }
  const std::vector<std::int32_t>& GetUsers() const { return users_; }

private:
  std::vector<std::int32_t> users_;
};

class CFindSetDefinition : public CUtilSetDefinition {
public:
  // The name contains the text (1), begins (2) or ends (4) with it, is the whole text (6); the
  // match is case-sensitive (8), searches long names (0x10), reads the text as a wildcard
  // pattern (0x20).
  CFindSetDefinition() : CUtilSetDefinition(FIND_SUBSET) {}
  // The name becomes title and alias; a given advanced subset becomes the first user.
  CFindSetDefinition(std::uint32_t flags, std::vector<ZVDSCategory*> dimensions, std::string text,
                     const std::string& name, const CAdvSetDefinition* user);
  CFindSetDefinition(const CFindSetDefinition& source) : CFindSetDefinition() { operator=(source); }
  CFindSetDefinition& operator=(const CFindSetDefinition& other) {
    operator=(static_cast<const CSetDefinition&>(other));
    return *this;
  }
  // The users, flags, search dimensions, text and codes as well.
  CFindSetDefinition& operator=(const CSetDefinition& other) override;
  // The base's test, then equal flags, the same search dimensions in order and the same text;
  // codes and users are not compared.
  bool operator==(const CSetDefinition& other) const override;
  std::unique_ptr<CSetDefinition> MakeCopy() const override;
  std::unique_ptr<CSetDefinition> MakeSafeCopy() const override { return MakeCopy(); }
  bool NoRestrictions() const override;
  void ExtractMetadata(CMetaSetNode* node, ZVDSCube* cube) override;
  // Searches the dimension of the one search code, or every dimension of the cube; stays
  // incomplete when the one code names no dimension of the cube.
  void UpdateDefinition(ZVDSCube* cube) override;
  // The one dimension searched is kept by its code; a search of every dimension keeps none.
  void ReleaseCategories() override;
  const std::uint8_t* GetSetExprPtr() override;

  // The users (from a find subset), flags, dimensions and text of `source`; not its codes.
  void ApplyRestrictions(const CFindSetDefinition& source);
  // New search settings; the name becomes the alias.
  void ApplyRestrictions(std::uint32_t flags, const std::vector<ZVDSCategory*>& dimensions,
                         std::string text, std::string name);
  SET_STATUS RestrictByFind(const CFindSetDefinition* source, std::int32_t unused);
  bool UsesDimension(const ZVDSCategory* dimension) const;
  // Users, dimensions, text and flags.
  void ResetFindRestrict();

  std::uint32_t GetFlags() const { return flags_; }
  std::string GetFindString() const { return text_; }
  std::vector<ZVDSCategory*>& GetSearchDimensions() { return dimensions_; }
  const std::vector<ZVDSCategory*>& GetSearchDimensions() const { return dimensions_; }
  std::vector<ContextIndptCode>& GetSearchDimCodes() { return codes_; }
  const std::vector<ContextIndptCode>& GetSearchDimCodes() const { return codes_; }

private:
  // The members flat under the subset's node.
  SET_STATUS GenerateTree(ZVDSCube* cube, CSetNode* node, bool common) override;

  std::vector<ZVDSCategory*> dimensions_;
  std::uint32_t flags_ = 0;
  std::string text_;
  std::vector<ContextIndptCode> codes_;
};
