// The settings of one rank: what the rank dialog edits, what the rank pass reads and what a saved
// report stores. The rank nodes that show one rank share its definition and count their uses.
//
// Every holder keeps a definition through a RankDefinitionRef, which takes a reference when it is
// made or copied and lets it go when it is destroyed, so no path can release twice or forget to.
// Whoever makes a definition holds it through one too: a definition that no rank node adopted then
// goes with its maker's reference. The destructor is protected, so only the last Release ends it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "nodes/cube/query_context.h"
#include "ole/ref.h"

class ZVDSCube;

class CRankDefinition {
public:
  // How the rank dialog ended.
  enum RANK_STATUS : std::int16_t {
    kRankAccepted = 0,
    kRankCancelled = 2,
    kRankNotShown = 4,
  };

  CRankDefinition() = default;
  // The settings and the query context, uncounted and without an XML label.
  CRankDefinition(const CRankDefinition& other);
  // The settings and the query context; the count and the XML label stay.
  CRankDefinition& operator=(const CRankDefinition& other);
  // Equal settings; the query context, the XML label and the count are not compared.
  bool operator==(const CRankDefinition& other) const;

  void AddRef() { ++references_; }
  // The release that brings the count to 0 destroys the definition.
  void Release();
  std::int32_t GetRefCount() const { return references_; }

  // Binds the query context's categories anew to a cube that was reopened or changed.
  std::int16_t UpdateFromCube(ZVDSCube* cube);
  void ReleaseCategories() { query_context_.ReleaseCategories(); }

  void SetTitle(std::string_view title) { title_ = title; }
  std::string GetTitle() const { return title_; }
  // 0 the column axis, any other value the row axis.
  void SetAxis(std::int16_t axis) { axis_ = axis; }
  std::int16_t GetAxis() const { return axis_; }
  // 0 every label, N > 0 the top N, N < 0 the bottom -N.
  void SetShowOrdinalsValue(std::int32_t value) { show_ordinals_ = value; }
  std::int32_t GetShowOrdinalsValue() const { return show_ordinals_; }
  void SetOrdinalOneHighest(bool highest_is_one) { highest_is_one_ = highest_is_one; }
  bool HighestIsOne() const { return highest_is_one_; }
  // 0 no sorting, 1 ascending, 2 descending.
  void SetSortOrder(std::int16_t order) { sort_order_ = order; }
  std::int16_t GetSortOrder() const { return sort_order_; }
  void SetAutoReRank(bool auto_re_rank) { auto_re_rank_ = auto_re_rank; }
  bool AutoReRank() const { return auto_re_rank_; }
  CQueryContext& GetQueryContext() { return query_context_; }
  void SetQueryContext(const CQueryContext& context) { query_context_ = context; }
  // T1, T2, ...: what links a saved rank label to its sort controller.
  void SetXMLLabel(std::string_view label) { xml_label_ = label; }
  std::string GetXMLLabel() const { return xml_label_; }

protected:
  virtual ~CRankDefinition() = default;

private:
  std::string title_;
  std::int16_t axis_ = 0;
  std::int32_t show_ordinals_ = 0;
  bool highest_is_one_ = true;
  std::int16_t sort_order_ = 0;
  bool auto_re_rank_ = true;
  std::int32_t references_ = 0;
  CQueryContext query_context_;
  std::string xml_label_;
};

using RankDefinitionRef = ole::Ref<CRankDefinition>;
