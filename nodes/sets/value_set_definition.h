// Value restrictions: a condition on the cell values of an advanced subset's members (the largest
// or smallest N, or a comparison with one or two constants), read for a chosen measure with
// chosen categories of the other dimensions. A value restriction lives in the sheet's subset list
// but is never placed on an axis by itself.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "nodes/cube/zvds_result.h"
#include "nodes/sets/set_definition.h"

class CMetaValRestrictNode;

class CValueSetDefinition : public CSetDefinition {
public:
  CValueSetDefinition() : CSetDefinition(VALUE_RESTRICTION_SUBSET) {}
  // `context` holds one category per cube dimension: the measure, the chosen categories and the
  // other dimensions' roots.
  CValueSetDefinition(VALUE_RESTRICTION_TYPE kind, std::vector<ZVDSCategory*> context,
                      const ZVDS_RESULT& first, const ZVDS_RESULT& second, std::string name);
  CValueSetDefinition(const CValueSetDefinition& source) : CValueSetDefinition() {
    operator=(source);
  }
  CValueSetDefinition& operator=(const CValueSetDefinition& other) {
    operator=(static_cast<const CSetDefinition&>(other));
    return *this;
  }
  // The base part, then kind, bounds, context categories, name and context codes.
  CValueSetDefinition& operator=(const CSetDefinition& other) override;
  // Kind, both bounds, the context categories in order and the name; nothing of the base part.
  bool operator==(const CSetDefinition& other) const override;
  std::unique_ptr<CSetDefinition> MakeCopy() const override;
  std::unique_ptr<CSetDefinition> MakeSafeCopy() const override { return MakeCopy(); }
  // The context anew from the cube's dimension roots and the context codes, whenever asked.
  void UpdateDefinition(ZVDSCube* cube) override;
  // The context codes, kept since the restriction was made, bind it again.
  void ReleaseCategories() override;
  using CSetDefinition::ExtractMetadata;
  void ExtractMetadata(CMetaValRestrictNode* node, ZVDSCube* cube);

  VALUE_RESTRICTION_TYPE GetRestrictionType() const { return kind_; }
  const CZVDSResult& GetFirstBound() const { return first_; }
  const CZVDSResult& GetSecondBound() const { return second_; }
  const std::string& GetName() const { return name_; }
  const std::vector<ZVDSCategory*>& GetContextCats() const { return context_; }
  std::vector<ContextIndptCode>& GetContextCodes() { return codes_; }

private:
  VALUE_RESTRICTION_TYPE kind_ = NO_VALUE_RESTRICTION;
  CZVDSResult first_;
  CZVDSResult second_;
  std::string name_;
  std::vector<ZVDSCategory*> context_;
  std::vector<ContextIndptCode> codes_;
};
