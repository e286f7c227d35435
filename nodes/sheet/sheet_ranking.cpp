// Ranking: a rank row or column ranks the leaves of the other axis by the cube values where they
// cross the label the rank stands beside. Each leaf's label keeps its ordinal per rank; a governing
// rank also orders its axis's labels and restricts them to the top or bottom N.
//
// The values are put in order by one strict weak ordering (numbers first, a cell without value
// counting as 0, then every error or missing cell as equals), so equal values share an ordinal
// and the sort is well defined whatever the cells hold.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <unordered_set>

#include "nodes/cube/node_status.h"
#include "nodes/cube/nodes_module.h"
#include "nodes/cube/zvds_cube.h"
#include "nodes/labels/rank_node.h"
#include "nodes/sets/set_node.h"
#include "nodes/sheet/cell_expression.h"
#include "nodes/sheet/sheet_manager.h"

namespace {

CRankNode* AsRank(BaseTypeNode* node) {
  return node && node->GetType() == BaseTypeNode::kRankNode ? dynamic_cast<CRankNode*>(node)
                                                            : nullptr;
}

// The ordinal of a rank that is not asked: its cells say "error".
constexpr std::int32_t kNotAsked = std::numeric_limits<std::int32_t>::min();

// Whether a label, or one above it, has the flag.
template <class Flag>
bool OnPath(const CLabelNode* label, Flag flag) {
  for (; label; label = label->GetParentLabel())
    if ((label->*flag)()) return true;
  return false;
}

// A leaf that takes no ordinal: hidden, or suppressed when suppressed leaves are skipped.
bool IsSkipped(const CLabelNode* label, bool skip_suppressed) {
  return OnPath(label, &CLabelNode::IsHidden) ||
         (skip_suppressed && OnPath(label, &CLabelNode::IsSuppressed));
}

bool IsRankLabel(CLabelNode* label) { return label->IsLeafRanked(nullptr, false); }

// Where a result stands: numbers (a cell without value as 0) before everything else, which ties.
struct RankKey {
  bool number;
  double value;
};

RankKey KeyOf(const CResult& result) {
  if (result.status == CELL_NO_VALUE) return {true, 0.0};
  if (result.status == CELL_VALUE && !std::isnan(result.value)) return {true, result.value};
  return {false, 0.0};
}

bool RanksBefore(const CResult& a, const CResult& b, bool largest_first) {
  const RankKey first = KeyOf(a), second = KeyOf(b);
  if (first.number != second.number) return first.number;
  if (!first.number) return false;
  return largest_first ? first.value > second.value : first.value < second.value;
}

bool SameRank(const CResult& a, const CResult& b) {
  return !RanksBefore(a, b, true) && !RanksBefore(b, a, true);
}

// The first rank of the list that governs (and, with `skip_reranking`, does not re-rank by
// itself).
CRankNode* FirstGoverning(const NodeArray& ranks, bool skip_reranking) {
  for (BaseTypeNode* node : ranks) {
    CRankNode* rank = AsRank(node);
    if (rank && rank->IsGoverningRank() && rank->GetRankDataPtr() &&
        !(skip_reranking && rank->GetRankDataPtr()->AutoReRank()))
      return rank;
  }
  return nullptr;
}

// A label, or for a dummy the label it stands for.
CLabelNode* OutOfDummies(CLabelNode* label) {
  return label ? label->FindAncestor(nullptr) : nullptr;
}

}  // namespace

// The rank command.

std::int16_t CSheetManager::Rank(win::HWND parent, std::int32_t column, std::int32_t row,
                                 ZVDSCube* cube) {
  CLabelNode* column_label = nullptr;
  CLabelNode* row_label = nullptr;
  std::int16_t axis = 0;
  const bool on_rank = GetRankableNodes(column, row, &column_label, &row_label, &axis);
  if (!column_label || !row_label || !column_label->GetParent() || !row_label->GetParent())
    return kStatusFailure;
  CRankNode* existing = on_rank ? AsRank(axis == 1 ? row_label : column_label) : nullptr;
  if (on_rank && (!existing || !existing->GetRankDataPtr())) return kStatusFailure;

  // The dialog edits a definition of its own; an existing rank shows its settings in it.
  RankDefinitionRef settings(existing ? new CRankDefinition(*existing->GetRankDataPtr())
                                      : new CRankDefinition());
  std::int32_t chosen = 0;
  CLabelRoot* columns = GetRootNode(kColumnAxis);
  CLabelRoot* rows = GetRootNode(kRowAxis);
  if (ShowRankDialog(settings.Get(), chosen, column_label->GetHandle(), row_label->GetHandle(),
                     axis, GetSuppressRows(), GetSuppressColumns(),
                     ContainsSubset(columns) && !AxisContainsSingleSubset(columns),
                     ContainsSubset(rows) && !AxisContainsSingleSubset(rows),
                     parent) != CRankDefinition::kRankAccepted)
    return kStatusOk;

  CRankNode* rank = existing;
  if (existing) {
    *existing->GetRankDataPtr() = *settings;
  } else {
    CLabelNode* label = LabelFromHandle(chosen);
    if (!label) return kStatusFailure;
    RankDefinitionRef definition(new CRankDefinition(*settings));
    definition->SetQueryContext(context_);
    if (InsertRankLabelAt(label, label->IsSuppressed(), definition.Get()) != kStatusOk || !label)
      return kStatusOk;
    rank = AsRank(label->GetNextSibling());
    if (!rank) return kStatusOk;
  }
  SetGoverningRank(rank);
  rank->SetForceRank(true);
  SetSheetDirty(true);
  ClearSheet();
  UpDate(cube, nullptr, false);
  return kStatusOk;
}

CLabelNode* CSheetManager::LabelFromHandle(std::int32_t handle) {
  CLabelNode* label = CLabelNode::FromHandle(handle);
  return label && ValidateLabel(label) != 0 ? label : nullptr;
}

bool CSheetManager::GetRankableNodes(std::int32_t column, std::int32_t row,
                                     CLabelNode** column_label, CLabelNode** row_label,
                                     std::int16_t* axis) {
  std::int32_t x_row = 0, x_column = 0, y_row = 0, y_column = 0;
  GetXStart(x_row, x_column);
  GetYStart(y_row, y_column);
  auto first = [this](int of) {
    return GetFirstValidRankableNode(GetRootNode(of),
                                     of == kColumnAxis ? GetSuppressColumns() : GetSuppressRows());
  };
  // A label-block cell's label, or the axis's first rankable label when more than dummies follow.
  auto block_label = [&](int of, std::int32_t level, std::int32_t index) {
    CLabelNode* label = OutOfDummies(AxisLabelAt(of, level, index));
    return label && HasOnlyDummyDescendents(label) ? label : first(of);
  };
  // A data cell's label on the deepest level, or the axis's first rankable one for a rank.
  auto data_label = [&](int of, std::int32_t level, std::int32_t index) {
    CLabelNode* label = OutOfDummies(AxisLabelAt(of, level, index));
    return label && !AsRank(label) ? label : first(of);
  };
  *axis = 0;
  switch (GetRegion(column, row)) {
    case kColumnLabels:
      *column_label = block_label(kColumnAxis, row - x_row, column - x_column);
      *row_label = first(kRowAxis);
      return AsRank(*column_label) != nullptr;
    case kRowLabels:
      *axis = 1;
      *row_label = block_label(kRowAxis, column - y_column, row - y_row);
      *column_label = first(kColumnAxis);
      return AsRank(*row_label) != nullptr;
    case kDataCells:
      *column_label = data_label(kColumnAxis, x_num_rows_ - 1, column - x_column);
      *row_label = data_label(kRowAxis, y_num_columns_ - 1, row - y_row);
      return false;
    default:
      *column_label = first(kColumnAxis);
      *row_label = first(kRowAxis);
      return false;
  }
}

std::int32_t CSheetManager::SetGoverningRank(CRankNode* rank) {
  if (!rank || !rank->GetRankDataPtr()) return -1;
  const CRankDefinition& mine = *rank->GetRankDataPtr();
  CLabelRoot* root = rank->GetLabelRoot();
  rank->SetGoverningRank(true);
  if (!root) return -1;
  root->SetRootGoverningRank(rank);
  // Hidden ranks count: one that kept its flag would govern again once shown, or in the saved
  // report, beside this one.
  NodeArray ranks;
  GetRankNodes(ranks, root, -1, true);
  std::int32_t previous = static_cast<std::int32_t>(ranks.size()) - 1;
  bool decided = false;
  for (std::size_t i = 0; i < ranks.size(); ++i) {
    CRankNode* other = AsRank(ranks[i]);
    if (!other || other == rank || !other->IsGoverningRank()) continue;
    // The first other governing rank is weighed against this one; any further one stops
    // governing, so that one rank governs the axis.
    const CRankDefinition* theirs = other->GetRankDataPtr();
    if (decided || mine.GetSortOrder() != 0 || mine.GetShowOrdinalsValue() != 0 || !theirs ||
        theirs->GetSortOrder() == 0) {
      other->SetGoverningRank(false);
    } else {
      rank->SetGoverningRank(false);
      root->SetRootGoverningRank(other);
    }
    if (!decided) previous = static_cast<std::int32_t>(i);
    decided = true;
  }
  return previous;
}

void CSheetManager::AddRankIdentifierToCatString(std::string& text) {
  if (text.empty()) return;
  const std::size_t dot = text.rfind('.');
  const std::size_t start = dot == std::string::npos ? 0 : dot + 1;
  text = text.substr(0, start) + NodesString(IDS_RANK) + "(" + text.substr(start) + ")";
}

// The rank pass.

bool CSheetManager::DoRank(ZVDSCube* cube, CLabelNode* axis, bool after_retrieval,
                           bool skip_suppressed) {
  CLabelNode* other = GetRootNode(axis == GetRootNode(kColumnAxis) ? kRowAxis : kColumnAxis);
  NodeArray ranks;
  if (GetRankNodes(ranks, other, -1) == 0) return true;
  if (!after_retrieval && skip_suppressed) {
    PerformRankSort(cube, ranks, axis);
    return false;
  }
  PerformRank(cube, ranks, axis, skip_suppressed);
  return true;
}

void CSheetManager::PerformRankSort(ZVDSCube* cube, const NodeArray& ranks, CLabelNode* axis) {
  if (axis->GetNumLevels() == 0) return;
  CRankNode* rank = nullptr;
  for (BaseTypeNode* node : ranks) {
    CRankNode* candidate = AsRank(node);
    if (!candidate || !candidate->GetRankDataPtr()) continue;
    if (candidate->ForceRank()) {
      rank = candidate;
      break;
    }
    if (candidate->IsGoverningRank() && candidate->GetRankDataPtr()->AutoReRank()) rank = candidate;
  }
  if (!rank || rank->GetRankDataPtr()->GetSortOrder() == 0) return;
  NodeArray labels;
  axis->GetLeaves(labels, false, true, false);
  RankList list;
  if (CreateRankResultList(list, rank, labels, cube) != kStatusOk) return;
  AssignOrdinals(list, *rank->GetRankDataPtr(), false);
  if (auto* root = dynamic_cast<CLabelRoot*>(axis)) SortLabelsByGoverningRank(root, list);
}

std::int16_t CSheetManager::PerformRank(ZVDSCube* cube, const NodeArray& ranks, CLabelNode* axis,
                                        bool skip_suppressed) {
  if (ranks.empty() || axis->GetNumLevels() == 0) return kStatusOk;
  NodeArray labels;
  axis->GetLeaves(labels, false, true, true);
  const CRankDefinition* forced = nullptr;
  for (BaseTypeNode* node : ranks) {
    CRankNode* rank = AsRank(node);
    CRankDefinition* definition = rank ? rank->GetRankDataPtr() : nullptr;
    if (!definition) continue;
    if (rank->ForceRank()) forced = definition;
    if (definition->GetQueryContext().GetEncodedQueryContext().empty())
      definition->SetQueryContext(context_);
  }
  for (BaseTypeNode* node : ranks) {
    CRankNode* rank = AsRank(node);
    CRankDefinition* definition = rank ? rank->GetRankDataPtr() : nullptr;
    if (!definition || !(definition->AutoReRank() || rank->ForceRank() || definition == forced))
      continue;
    definition->SetQueryContext(context_);
    SetOrdinalListOnLabels(rank, labels, axis, cube, skip_suppressed, rank->ForceRank());
    rank->SetForceRank(false);
  }
  return kStatusOk;
}

void CSheetManager::SetOrdinalListOnLabels(CRankNode* rank, NodeArray& labels, CLabelNode* axis,
                                           ZVDSCube* cube, bool skip_suppressed, bool forced) {
  const CRankDefinition& definition = *rank->GetRankDataPtr();
  RankList list;
  if (CreateRankResultList(list, rank, labels, cube) != kStatusOk) return;
  AssignOrdinals(list, definition, skip_suppressed);
  if (rank->IsGoverningRank()) SetInRankFlags(definition, list, skip_suppressed);
  UpdateOrdinalsOnLabels(list, rank);
  if (definition.GetSortOrder() == 0 || !(forced || rank->IsGoverningRank())) return;
  if (auto* root = dynamic_cast<CLabelRoot*>(axis)) SortLabelsByGoverningRank(root, list);
  labels.clear();
  for (const RANKELEMENT& element : list) labels.push_back(element.label);
}

// The rank query.

void CSheetManager::GetAncestorExpr(CLabelNode* node, std::vector<std::uint32_t>& out) {
  out.clear();
  for (CLabelNode* label = node; label && label->GetParent(); label = label->GetParentLabel()) {
    if (label->GetType() != BaseTypeNode::kSetNode) out.push_back(label->GetCatID());
  }
}

std::int32_t CSheetManager::FormRankQueryExpr(CRankNode* rank, const NodeArray& labels,
                                              RankList& list, std::vector<std::uint8_t>& out,
                                              std::vector<std::size_t>& asked) {
  out.clear();
  asked.clear();
  list.assign(labels.size(), {});
  const bool formed = rank && rank->GetLabelRoot();
  std::vector<std::uint32_t> rank_ids, leaf_ids;
  if (formed) GetAncestorExpr(rank, rank_ids);
  // Each expression is formed from the very label it answers, so the results line up with the
  // labels whatever is hidden, suppressed or out of rank.
  for (std::size_t i = 0; i < labels.size(); ++i) {
    CLabelNode* label = ToLabel(labels[i]);
    list[i].label = label;
    list[i].result.status = CELL_NOT_AVAILABLE;
    if (!formed || !label || IsSkipped(label, false) || IsRankLabel(label)) continue;
    GetAncestorExpr(label, leaf_ids);
    for (const std::uint32_t id : rank_ids) cell_expression::AppendId(out, id);
    for (auto id = leaf_ids.rbegin(); id != leaf_ids.rend(); ++id)
      cell_expression::AppendId(out, *id);
    cell_expression::AppendEnd(out);
    asked.push_back(i);
  }
  return static_cast<std::int32_t>(asked.size());
}

bool CSheetManager::IsRankAsked(CRankNode* rank) const {
  if (context_.NamesMissingCategory()) return false;
  std::vector<std::uint32_t> path;
  GetAncestorExpr(rank, path);
  return std::ranges::find(path, 0u) == path.end();
}

std::int16_t CSheetManager::CreateRankResultList(RankList& list, CRankNode* rank,
                                                 const NodeArray& labels, ZVDSCube* cube) {
  // All its values would tie (errors or missing), ranking every label first.
  if (!IsRankAsked(rank)) return kStatusFailure;
  std::vector<std::uint8_t> expressions;
  std::vector<std::size_t> asked;
  RankList made;
  const std::int32_t count = FormRankQueryExpr(rank, labels, made, expressions, asked);
  std::vector<ZVDS_RESULT> records(count);
  if (count > 0 && !cube) return kStatusFailure;
  const std::string& context = context_.GetEncodedQueryContext();
  if (!values_unchanged_ || !kept_rank_cells_.Answer(context, expressions, records)) {
    if (const std::uint16_t status = XQueryInContext(cube, expressions, records))
      return static_cast<std::int16_t>(status);
    kept_rank_cells_.Keep(context, expressions, records);
  }
  for (std::size_t k = 0; k < asked.size(); ++k)
    made[asked[k]].result = CResult(records[k], -1, -1);
  list = std::move(made);
  return kStatusOk;
}

// Ordinals and in-rank flags.

bool CSheetManager::ListIsSorted(const RankList& list, bool largest_first) {
  return std::ranges::is_sorted(list, [largest_first](const auto& a, const auto& b) {
    return RanksBefore(a.result, b.result, largest_first);
  });
}

void CSheetManager::AssignOrdinals(RankList& list, const CRankDefinition& definition,
                                   bool skip_suppressed) {
  const bool highest_is_one = definition.HighestIsOne();
  const bool descending = definition.GetSortOrder() == 2;
  // The list's order: best first, or with sort order 2 the numbers the other way round.
  const bool largest_first = highest_is_one != descending;
  if (!ListIsSorted(list, largest_first)) {
    std::ranges::stable_sort(list, [largest_first](const auto& a, const auto& b) {
      return RanksBefore(a.result, b.result, largest_first);
    });
  }
  // The ranked elements, best first.
  std::vector<RANKELEMENT*> ranked;
  for (RANKELEMENT& element : list) {
    element.ordinal = -1;
    if (!element.label || IsSkipped(element.label, skip_suppressed) || IsRankLabel(element.label))
      continue;
    if (descending && element.result.status == CELL_NOT_AVAILABLE) {
      element.ordinal = 0;
      continue;
    }
    ranked.push_back(&element);
  }
  std::ranges::stable_sort(ranked, [highest_is_one](const auto* a, const auto* b) {
    return RanksBefore(a->result, b->result, highest_is_one);
  });
  for (std::size_t i = 0; i < ranked.size(); ++i) {
    const bool tie = i > 0 && SameRank(ranked[i]->result, ranked[i - 1]->result);
    ranked[i]->ordinal = tie ? ranked[i - 1]->ordinal : static_cast<std::int32_t>(i + 1);
  }
}

void CSheetManager::SetInRankFlags(const CRankDefinition& definition, const RankList& list,
                                   bool skip_suppressed) {
  const std::int64_t shown = definition.GetShowOrdinalsValue();
  const std::size_t keep = static_cast<std::size_t>(std::llabs(shown));
  // The ordinals of the labels that compete for the places, best first.
  std::vector<std::int32_t> ordinals;
  for (const RANKELEMENT& element : list) {
    if (element.label && !IsSkipped(element.label, skip_suppressed) &&
        !IsRankLabel(element.label) && element.ordinal > 0)
      ordinals.push_back(element.ordinal);
  }
  std::ranges::sort(ordinals);
  if (shown < 0) std::ranges::reverse(ordinals);
  // The last place admitted; its ties are admitted with it.
  const std::int32_t last =
      keep == 0 || ordinals.empty() ? 0 : ordinals[std::min(keep, ordinals.size()) - 1];
  for (const RANKELEMENT& element : list) {
    if (!element.label) continue;
    bool in_rank = true;
    if (IsRankLabel(element.label)) {
      in_rank = true;
    } else if (IsSkipped(element.label, skip_suppressed)) {
      in_rank = false;
    } else if (shown != 0) {
      in_rank =
          element.ordinal > 0 && (shown > 0 ? element.ordinal <= last : element.ordinal >= last);
    }
    element.label->SetInRank(in_rank);
  }
}

void CSheetManager::UpdateOrdinalsOnLabels(const RankList& list, CRankNode* rank) {
  if (!rank) return;
  for (const RANKELEMENT& element : list) {
    CLabelNode* label = OutOfDummies(element.label);
    if (!label) continue;
    label->AddRankData(AsRank(label) ? -1 : element.ordinal, rank);
    if (CLabelNode* parent = OutOfDummies(label->GetParentLabel()))
      parent->RemoveRankDataValue(rank);
  }
}

void CSheetManager::UpdateInRankFlags() {
  for (const int ranking : {kColumnAxis, kRowAxis}) {
    const int ranked = ranking == kColumnAxis ? kRowAxis : kColumnAxis;
    // A hidden governing rank ranks no more, but the labels it left out stay out.
    NodeArray ranks;
    GetRankNodes(ranks, GetRootNode(ranking), -1, true);
    if (CRankNode* rank = FirstGoverning(ranks, true))
      UpdateInRankFlags(rank, GetRootNode(ranked),
                        ranked == kColumnAxis ? GetSuppressColumns() : GetSuppressRows());
  }
}

void CSheetManager::UpdateInRankFlags(CRankNode* rank, CLabelRoot* axis, bool skip_suppressed) {
  if (!rank || !rank->GetRankDataPtr() || !axis) return;
  NodeArray leaves;
  axis->GetLeaves(leaves, skip_suppressed, true, false);
  RankList list;
  for (BaseTypeNode* leaf : leaves) {
    RANKELEMENT element;
    element.label = OutOfDummies(ToLabel(leaf));
    if (!element.label) continue;
    if (!element.label->LookUpRankOrdinal(rank, element.ordinal)) {
      element.ordinal = -1;
      element.label->AddRankData(-1, rank);
    }
    list.push_back(element);
  }
  SetInRankFlags(*rank->GetRankDataPtr(), list, skip_suppressed);
}

void CSheetManager::ShowRanksAsSaved() {
  for (const int ranking : {kColumnAxis, kRowAxis}) {
    const int ranked = ranking == kColumnAxis ? kRowAxis : kColumnAxis;
    CLabelRoot* axis = GetRootNode(ranked);
    NodeArray ranks;
    GetRankNodes(ranks, GetRootNode(ranking), -1, true);
    // Every rank of an axis saved its ordinals over the same leaves of the other, in the order
    // they were shown; the governing rank's are taken when there is one.
    CRankNode* governing = FirstGoverning(ranks, false);
    CRankNode* saved = governing;
    for (std::size_t i = 0; !saved && i < ranks.size(); ++i)
      if (CRankNode* rank = AsRank(ranks[i]); rank && !rank->GetTempOrdinalList().empty())
        saved = rank;
    if (!saved) continue;
    const NodeArray leaves = OrdinalLeaves(axis);
    const std::vector<CRankNode::KeptOrdinal>& kept = saved->GetTempOrdinalList();
    const std::vector<std::size_t> matched = MatchKeptOrdinals(kept, leaves);
    if (saved->KeepsInRank()) {
      for (std::size_t j = 0; j < leaves.size(); ++j) {
        // An empty axis's root counts as its one leaf; it is no label of the report.
        CLabelNode* leaf = ToLabel(leaves[j]);
        if (leaf && leaf->GetParent())
          leaf->SetInRank(matched[j] == kNoKeptOrdinal || kept[matched[j]].in_rank);
      }
    } else if (governing) {
      // A report written before the flags were kept: the kept ordinals decide them again.
      UpdateInRankFlags(governing, axis,
                        ranked == kColumnAxis ? GetSuppressColumns() : GetSuppressRows());
    }
    PutInSavedOrder(axis, leaves, matched);
  }
}

void CSheetManager::PutInSavedOrder(CLabelRoot* axis, const NodeArray& leaves,
                                    const std::vector<std::size_t>& matched) {
  std::vector<std::pair<std::size_t, CLabelNode*>> saved;
  for (std::size_t j = 0; j < leaves.size(); ++j) {
    CLabelNode* leaf = ToLabel(leaves[j]);
    if (leaf && leaf->GetParent() && matched[j] != kNoKeptOrdinal)
      saved.emplace_back(matched[j], leaf);
  }
  std::ranges::stable_sort(saved, {}, &std::pair<std::size_t, CLabelNode*>::first);
  RankList list(saved.size());
  for (std::size_t i = 0; i < saved.size(); ++i) list[i].label = saved[i].second;
  // The sheet that saved it showed its subsets whole: an order that would separate one is not
  // taken, and nothing is asked.
  SortLabelsByGoverningRank(axis, list, false);
}

// Ordering the labels.

namespace {

// The subset node a label is a member of; null for any other label.
CSetNode* SubsetOf(CLabelNode* label) {
  auto* member = label && label->GetType() == BaseTypeNode::kSetLabel
                     ? dynamic_cast<CSetLabel*>(label)
                     : nullptr;
  return member ? member->GetSetNode() : nullptr;
}

}  // namespace

void CSheetManager::SortLabelsByGoverningRank(CLabelRoot* axis, RankList& list, bool may_break) {
  if (!axis || axis->GetNumLevels() > 1 || list.empty()) return;
  std::vector<CLabelNode*> labels;
  for (const RANKELEMENT& element : list) {
    // A label of no axis (an empty axis's root stands as its leaf) is none to order.
    if (!element.label || !element.label->GetParent()) return;
    labels.push_back(element.label);
  }
  // The whole axis one subset, or no subset at all: the labels share their one parent, and the
  // reordering takes nothing unless each is a child of it.
  BaseTypeNode* parent = labels.front()->GetParent();
  if (AxisContainsSingleSubset(axis) || !ContainsSubset(axis)) {
    parent->ReorderChildrenInPlaces(NodeArray(labels.begin(), labels.end()));
    return;
  }
  if (!BreakSplitSubsets(axis, labels, may_break)) return;
  for (std::size_t i = 0; i < list.size(); ++i) list[i].label = labels[i];
  // The axis's units (plain labels and subset nodes) in the order of their first element, then
  // each subset's members in the order of theirs.
  NodeArray units;
  std::vector<std::pair<CSetNode*, NodeArray>> members;
  for (CLabelNode* label : labels) {
    CSetNode* subset = SubsetOf(label);
    BaseTypeNode* unit = subset ? static_cast<BaseTypeNode*>(subset) : label;
    if (std::ranges::find(units, unit) == units.end()) {
      units.push_back(unit);
      if (subset) members.emplace_back(subset, NodeArray{});
    }
    if (subset)
      std::ranges::find(members, subset, &decltype(members)::value_type::first)
          ->second.push_back(label);
  }
  axis->ReorderChildrenInPlaces(units);
  for (auto& [subset, ordered] : members) subset->ReorderChildrenInPlaces(ordered);
}

bool CSheetManager::BreakSplitSubsets(CLabelRoot* axis, std::vector<CLabelNode*>& labels,
                                      bool may_break) {
  // A subset whose members the new order separates is broken into plain labels, once the user
  // agrees; a refusal leaves the whole order as it was.
  std::vector<CSetNode*> split;
  CSetNode* previous = nullptr;
  std::unordered_set<CSetNode*> seen;
  for (CLabelNode* label : labels) {
    CSetNode* subset = SubsetOf(label);
    if (subset && subset != previous && !seen.insert(subset).second &&
        std::ranges::find(split, subset) == split.end())
      split.push_back(subset);
    previous = subset;
  }
  if (split.empty()) return true;
  if (!may_break || !SetBreakWarning()) return false;
  for (CSetNode* subset : split) {
    // Each member becomes a plain label in the subset's place, the listed ones taking their
    // elements' places in the list.
    for (CLabelNode* member : subset->GetChildLabels()) {
      auto* plain = new CLabelNode(*member, axis->GetType(), nullptr);
      axis->InsertChild(plain, true, subset);
      std::ranges::replace(labels, member, plain);
    }
    subset->DeleteSet(nullptr);
    axis->RemoveChild(axis->GetChildIndex(subset), true);
  }
  CheckSetDefinitions();
  return true;
}

// Ordinals in the data block.

const NodeArray* CSheetManager::ShownLeaves(int axis, NodeArray& scratch) {
  // A kept layout holds the shown leaves only.
  if (laid_out_) return &(axis == kColumnAxis ? laid_out_->columns : laid_out_->rows).leaves;
  AxisLeaves found;
  if (CollectAxisLeaves(axis == kColumnAxis, found, false, true) != kStatusOk) return nullptr;
  scratch = std::move(found.leaves);
  // The retrieval with suppression leaves out the leaves it marked.
  if (GetSuppressRows() || GetSuppressColumns())
    std::erase_if(scratch, [](BaseTypeNode* leaf) { return ToLabel(leaf)->IsSuppressed(); });
  return &scratch;
}

std::int32_t CSheetManager::RankOrdinalOf(CRankNode* rank, CLabelNode* leaf) {
  CRankDefinition* definition = rank->GetRankDataPtr();
  CLabelNode* label = OutOfDummies(leaf);
  if (!definition || !label || !(definition->GetQueryContext() == context_)) return -1;
  std::int32_t ordinal = -1;
  if (!label->LookUpRankOrdinal(rank, ordinal)) label->AddRankData(-1, rank);
  return ordinal;
}

std::int16_t CSheetManager::RankCells(const CellRect* range, std::size_t cells_in_block,
                                      std::vector<std::pair<std::size_t, std::int32_t>>& cells) {
  cells.clear();
  if (cells_in_block == 0) return kStatusOk;
  NodeArray row_scratch, column_scratch;
  const NodeArray* row_leaves = ShownLeaves(kRowAxis, row_scratch);
  const NodeArray* column_leaves = ShownLeaves(kColumnAxis, column_scratch);
  if (!row_leaves || !column_leaves) return kStatusFailure;
  const NodeArray& rows = *row_leaves;
  const NodeArray& columns = *column_leaves;
  if (rows.empty() || columns.empty()) return kStatusOk;
  std::int32_t first_row = 0, first_column = 0, end_row = 0, end_column = 0;
  DataRange(range, true, first_row, first_column, end_row, end_column);
  if (end_row > std::ssize(rows) || end_column > std::ssize(columns)) return kStatusFailure;
  const std::size_t width = end_column - first_column;
  if (cells_in_block != width * (end_row - first_row)) return kStatusFailure;
  auto cell = [&](std::int32_t r, std::int32_t c) {
    return (r - first_row) * width + (c - first_column);
  };
  auto ordinal = [this](CRankNode* rank, bool asked, BaseTypeNode* leaf) {
    return asked ? RankOrdinalOf(rank, ToLabel(leaf)) : kNotAsked;
  };
  for (std::int32_t r = first_row; r < end_row; ++r) {
    CRankNode* rank = nullptr;
    if (!ToLabel(rows[r])->IsLeafRanked(&rank, true)) continue;
    const bool asked = IsRankAsked(rank);
    for (std::int32_t c = first_column; c < end_column; ++c)
      cells.emplace_back(cell(r, c), ordinal(rank, asked, columns[c]));
  }
  for (std::int32_t c = first_column; c < end_column; ++c) {
    CRankNode* rank = nullptr;
    if (!ToLabel(columns[c])->IsLeafRanked(&rank, true)) continue;
    const bool asked = IsRankAsked(rank);
    for (std::int32_t r = first_row; r < end_row; ++r)
      cells.emplace_back(cell(r, c), ordinal(rank, asked, rows[r]));
  }
  return kStatusOk;
}

std::int16_t CSheetManager::InsertRankOrdinals2(std::vector<CResult>& results,
                                                const CellRect* range) {
  std::vector<std::pair<std::size_t, std::int32_t>> cells;
  if (const std::int16_t status = RankCells(range, results.size(), cells)) return status;
  for (const auto& [index, ordinal] : cells) {
    CResult& result = results[index];
    if (ordinal < 1) {
      result.status = ordinal == kNotAsked ? CELL_ERROR : CELL_NOT_AVAILABLE;
      result.value = 0.0;
      continue;
    }
    result.status = CELL_VALUE;
    result.value = ordinal;
    result.whole_number = true;
  }
  return kStatusOk;
}

std::int16_t CSheetManager::SetUpRankZVQs(std::vector<std::string>& texts, const CellRect* range) {
  std::vector<std::pair<std::size_t, std::int32_t>> cells;
  if (const std::int16_t status = RankCells(range, texts.size(), cells)) return status;
  for (const auto& [index, ordinal] : cells)
    texts[index] = ordinal == kNotAsked ? "error" : ordinal < 1 ? "n/a" : std::to_string(ordinal);
  return kStatusOk;
}
