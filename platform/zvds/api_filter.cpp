// Suppression: the filter query that finds the suppressible members of a crosstab, and the data
// query that answers the cells of the members that remain.
#include <algorithm>

#include "zvds/answers.h"
#include "zvds/api_support.h"
#include "zvds/cell_requests.h"
#include "zvds/param_block.h"
#include "zvds/zvds.h"

using namespace zvds;

namespace {

// The most members of one axis, and the most expression bytes of one axis.
constexpr std::uint32_t kMaxMembers = 1u << 20;
// 64u << 20 is 67,108,864 bytes, and the member limit above is 1,048,576. ReadAxis tests both
// before it sizes its lists by the caller's numbers.
constexpr std::uint32_t kMaxExpressionBytes = 64u << 20;

using MemberMap = std::unordered_map<std::uint32_t, std::vector<std::uint32_t>>;

// The categories of a member whose expression names a category the cube does not have.
constexpr std::uint32_t kUnknownMember = kNone;

// Holds just for a list whose one entry is the marker. An empty list is a known member that adds
// no category to the context, and its cells are answered normally.
bool IsUnknown(const std::vector<std::uint32_t>& member) {
  return member.size() == 1 && member[0] == kUnknownMember;
}

// The cell classes that count as suppressible.
struct Classes {
  bool zeros = false;
  bool missing = false;
  bool divide_by_zero = false;
  bool overflow = false;

  // The status is looked at first, so IsZero is asked only about a cell that holds a value. A cell
  // whose class is switched off is not suppressible and therefore keeps its row and column.
  bool Suppressible(const ZVDS_RESULT& result) const {
    switch (result.status) {
      case ZVDS_CELL_VALUE: return zeros && IsZero(result);
      case ZVDS_CELL_MISSING: return missing;
      case ZVDS_CELL_DIVIDE_BY_ZERO: return divide_by_zero;
      case ZVDS_CELL_OVERFLOW: return overflow;
      default: return false;  // not authorised: never hidden
    }
  }
};

// Reads pairs of a mark and its flag up to the end of the block. A class that is not named stays
// false, a mark given twice takes its last flag, and a block without pairs leaves nothing
// suppressible.
std::uint16_t ReadClasses(const std::uint8_t* parameters, Classes& classes,
                          std::string& explanation) {
  ParamBlockReader block;
  if (!block.Open(parameters, 1, 2, explanation)) return ZVDS_E_BAD_PARAMETERS;
  while (!block.AtEnd()) {
    std::uint8_t mark = 0;
    bool flag = false;
    // The mark has to be read before the flag because both reads advance the same reader. When the
    // mark cannot be read, the flag is not tried.
    if (!block.ReadMark(mark) || !block.ReadFlag(flag)) {
      explanation = "The filter parameters hold an item other than a mark and its flag.";
      return ZVDS_E_BAD_PARAMETERS;
    }
    if (mark == ZVDS_FQ_MARK_ZEROS) classes.zeros = flag;
    else if (mark == ZVDS_FQ_MARK_MISSING) classes.missing = flag;
    else if (mark == ZVDS_FQ_MARK_DIVIDE_BY_ZERO) classes.divide_by_zero = flag;
    else if (mark == ZVDS_FQ_MARK_OVERFLOW) classes.overflow = flag;
    else {
      explanation = "The filter parameters hold the unknown mark " + std::to_string(mark) + ".";
      return ZVDS_E_BAD_PARAMETERS;
    }
  }
  return ZVDS_OK;
}

std::uint16_t CheckEmptyBlock(const std::uint8_t* parameters, std::string& explanation) {
  ParamBlockReader block;
  if (!block.Open(parameters, 1, 2, explanation)) return ZVDS_E_BAD_PARAMETERS;
  return ZVDS_OK;
}

// The categories of every member of an axis, in member order.
std::uint16_t ReadAxis(const CubeModel& model, const ZVDS_AXIS_SPEC& spec, const char* axis,
                       std::vector<std::vector<std::uint32_t>>& members,
                       std::string& explanation) {
  const std::string name = axis;
  if (spec.member_count > kMaxMembers || spec.expression_length > kMaxExpressionBytes) {
    explanation = "The " + name + " axis has more than " + std::to_string(kMaxMembers) +
                  " members or " + std::to_string(kMaxExpressionBytes) + " expression bytes.";
    return ZVDS_E_TOO_MANY_CELLS;
  }
  // An axis without members may leave both pointers null. If it still claims expression bytes, the
  // length check at the end refuses it.
  if ((spec.member_count && (!spec.members || !spec.expressions)) ||
      (spec.suppress != 0 && spec.suppress != 1)) {
    explanation = "The " + name + " axis lacks its members or expressions, or its suppress word "
                  "is neither 0 nor 1.";
    return ZVDS_E_INVALID_ARGUMENT;
  }
  if (const auto status = CheckEmptyBlock(spec.parameters, explanation)) {
    explanation = "The " + name + " axis: " + explanation;
    return status;
  }
  // Gives each member an empty list of its own, so the loop can fill them by index and the order
  // matches spec.members.
  members.assign(spec.member_count, {});
  std::size_t pos = 0;
  for (std::uint32_t i = 0; i < spec.member_count; ++i) {
    std::size_t used = 0;
    // The expressions lie end to end with no table of offsets, so each one begins where the bytes
    // used so far end. If the first two use 7 and 12 bytes, the third starts at byte 19 and may
    // read no more than expression_length - 19 bytes.
    const auto status = ReadCellExpression(model, spec.expressions + pos,
                                           spec.expression_length - pos, used, members[i],
                                           explanation);
    // An unknown category does not end the reading, because the rest of the axis can still be
    // answered. The position moves on by `used` in that case too, so `used` has to cover the whole
    // expression even then.
    if (status != ZVDS_OK && status != ZVDS_E_NOT_FOUND) {
      explanation = "Member " + std::to_string(i + 1) + " of the " + name + " axis: " + explanation;
      return status;
    }
    // A member naming a category the cube lacks has only missing cells.
    if (status == ZVDS_E_NOT_FOUND) members[i] = {kUnknownMember};
    pos += used;
  }
  // Catches a length that disagrees with the member count. An axis of 0 members with 4 expression
  // bytes stops here with "0 bytes long, not 4".
  if (pos != spec.expression_length) {
    explanation = "The " + name + " axis's expressions are " + std::to_string(pos) +
                  " bytes long, not " + std::to_string(spec.expression_length) + ".";
    return ZVDS_E_BAD_EXPRESSION;
  }
  return ZVDS_OK;
}

// Moves the category lists out of `members`, so the caller must be done with them. When a member
// ID occurs twice, the later list replaces the earlier one.
MemberMap MembersById(const ZVDS_AXIS_SPEC& spec,
                      std::vector<std::vector<std::uint32_t>>& members) {
  MemberMap map;
  for (std::uint32_t i = 0; i < spec.member_count; ++i)
    map[spec.members[i].member_id] = std::move(members[i]);
  return map;
}

// Every cell of rows x columns, row by row, under the context.
std::uint16_t AnswerCells(std::uint16_t connection, const Connection& open,
                          const std::vector<std::uint32_t>& context,
                          const std::vector<const std::vector<std::uint32_t>*>& rows,
                          const std::vector<const std::vector<std::uint32_t>*>& columns,
                          std::vector<ZVDS_RESULT>& results) {
  // Dividing the limit avoids a product that could overflow, and the test for empty columns avoids
  // dividing by zero. Rounding down does no harm: with a limit of 10 and 3 columns, 10 / 3 is 3,
  // so 3 rows (9 cells) pass and 4 rows (12 cells) are refused.
  if (!columns.empty() && rows.size() > kMaxCellsPerCall / columns.size())
    return Fail(connection, ZVDS_E_TOO_MANY_CELLS,
                "The crosstab has more than " + std::to_string(kMaxCellsPerCall) + " cells.");
  const CubeModel& model = *open.model;
  CellBatch batch(model);
  CellAdder cells(batch, model, context, open.display_currencies);
  std::vector<std::uint32_t> cell;
  // Each cell's place in the batch; kNone for a cell of a member with an unknown category.
  std::vector<std::uint32_t> cell_of;
  cell_of.reserve(rows.size() * columns.size());
  // This order puts the cell of row r and column c at r * columns + c, which zvdsFilterQuery
  // relies on when it reads the results back.
  for (const auto* row : rows)
    for (const auto* column : columns) {
      // The marker is no category index and must not reach the batch. The cell still takes its
      // place in cell_of, so the cells after it stay in position: with 2 columns and an unknown
      // first row, cell_of becomes kNone, kNone, 0, 1.
      if (IsUnknown(*row) || IsUnknown(*column)) {
        cell_of.push_back(kNone);
        continue;
      }
      // Taken before Add, while the size of the batch is still the index the new cell will get.
      cell_of.push_back(static_cast<std::uint32_t>(batch.size()));
      // One vector serves the whole loop, so its storage is reused instead of being allocated for
      // each cell.
      cell = *row;
      cell.insert(cell.end(), column->begin(), column->end());
      cells.Add(cell);
    }
  std::string explanation;
  if (const auto status = batch.Run(explanation)) return Fail(connection, status, explanation);
  // Sized by cell_of and not by the batch, because the cells of unknown members have a record but
  // no entry in the batch.
  results.resize(cell_of.size());
  WriteRecords(batch, cell_of, results.data());
  return ZVDS_OK;
}

// Lets AnswerCells take freshly read lists as well as lists stored in a map without copying them.
// The pointers lead into `members`, which must stay alive and unchanged in size while they are
// used.
std::vector<const std::vector<std::uint32_t>*> Pointers(
    const std::vector<std::vector<std::uint32_t>>& members) {
  std::vector<const std::vector<std::uint32_t>*> pointers;
  for (const auto& member : members) pointers.push_back(&member);
  return pointers;
}

}  // namespace

// Answers the whole crosstab once, flags the members to suppress, and leaves the context and the
// members' categories on the connection for zvdsFilterDataQuery. The cell values themselves are
// not kept, so the data query computes its cells again.
std::uint16_t zvdsFilterQuery(std::uint16_t connection, std::uint32_t reserved1,
                              std::uint32_t reserved2, const std::uint8_t* parameters,
                              const std::uint32_t* context, std::uint32_t reserved3,
                              std::uint32_t reserved4, const ZVDS_AXIS_SPEC* rows,
                              const ZVDS_AXIS_SPEC* columns, ZVDS_FQ* answer) try {
  Connection* open = nullptr;
  if (const auto status = BeginCall(connection, open)) return status;
  if (!rows || !columns || !answer || reserved1 || reserved2 || reserved3 || reserved4)
    return Fail(connection, ZVDS_E_INVALID_ARGUMENT,
                "A filter query needs both axes, an answer and zero reserved arguments.");
  const CubeModel& model = *open->model;
  std::string explanation;
  Classes classes;
  std::vector<std::uint32_t> context_categories;
  std::vector<std::vector<std::uint32_t>> row_members;
  std::vector<std::vector<std::uint32_t>> column_members;
  // The first failure stops the chain: the later reads are skipped, so the explanation still
  // belongs to the status that is reported.
  std::uint16_t status = ReadClasses(parameters, classes, explanation);
  if (!status) status = ReadCategoryList(model, context, context_categories, explanation);
  if (!status) status = ReadAxis(model, *rows, "row", row_members, explanation);
  if (!status) status = ReadAxis(model, *columns, "column", column_members, explanation);
  if (status) return Fail(connection, status, explanation);

  std::vector<ZVDS_RESULT> cells;
  if (const auto failed = AnswerCells(connection, *open, context_categories,
                                      Pointers(row_members), Pointers(column_members), cells))
    return failed;
  const std::size_t width = column_members.size();
  std::vector<ZVDS_FQ_MEMBER> row_answers(row_members.size(), ZVDS_FQ_MEMBER{});
  std::vector<ZVDS_FQ_MEMBER> column_answers(width, ZVDS_FQ_MEMBER{});
  // A member is kept when one of its cells is not suppressible, or when it has no cells at all
  // (the other axis has no members): nothing shows it suppressible.
  std::vector<bool> row_kept(row_members.size(), width == 0);
  std::vector<bool> column_kept(width, row_members.empty());
  // One cell that is not suppressible keeps both its row and its column. With zeros suppressible
  // and the values 0 0 / 0 5, cell 1 * 2 + 1 = 3 keeps row 1 and column 1, while row 0 and column
  // 0 stay unkept.
  for (std::size_t r = 0; r < row_members.size(); ++r)
    for (std::size_t c = 0; c < width; ++c)
      if (!classes.Suppressible(cells[r * width + c])) row_kept[r] = column_kept[c] = true;
  // An axis that did not ask for suppression gets no flags, yet its cells have counted for the
  // other axis. Columns are likewise judged over all rows, including those flagged here.
  for (std::size_t r = 0; r < row_answers.size(); ++r)
    if (rows->suppress && !row_kept[r]) row_answers[r].flags = ZVDS_FQ_SUPPRESSED;
  for (std::size_t c = 0; c < width; ++c)
    if (columns->suppress && !column_kept[c]) column_answers[c].flags = ZVDS_FQ_SUPPRESSED;

  // Stored only after the cells are answered, so an earlier failure leaves the last filter in
  // place, and because MembersById empties the lists that AnswerCells reads through pointers.
  // Suppressed members are stored as well, so a data query may still name them.
  open->filter.context = std::move(context_categories);
  open->filter.rows = MembersById(*rows, row_members);
  open->filter.columns = MembersById(*columns, column_members);
  FillFilterAnswer(std::move(row_answers), std::move(column_answers), *answer);
  return ZVDS_OK;
} catch (...) {
  return CaughtAtBoundary(connection);
}

// Needs a filter query that succeeded on the same connection, since the member IDs and the context
// come from it. IDs may be given in any order and more than once. The records are written row by
// row, row_count * column_count in all.
std::uint16_t zvdsFilterDataQuery(std::uint16_t connection, const std::uint8_t* parameters,
                                  std::uint32_t row_count, const std::uint32_t* row_members,
                                  std::uint32_t column_count, const std::uint32_t* column_members,
                                  ZVDS_RESULT* results) try {
  Connection* open = nullptr;
  if (const auto status = BeginCall(connection, open)) return status;
  if ((row_count && !row_members) || (column_count && !column_members) ||
      (row_count && column_count && !results))
    return Fail(connection, ZVDS_E_INVALID_ARGUMENT,
                "A filtered data query needs its member lists and its records.");
  std::string explanation;
  if (const auto status = CheckEmptyBlock(parameters, explanation))
    return Fail(connection, status, explanation);
  // The cell limit in AnswerCells does not bound one axis alone: with no columns there are 0 cells
  // however many rows are named. This test bounds the look-ups themselves.
  if (row_count > kMaxMembers || column_count > kMaxMembers)
    return Fail(connection, ZVDS_E_TOO_MANY_CELLS,
                "An axis has more than " + std::to_string(kMaxMembers) + " members.");
  // Collects pointers into the stored filter maps, so the filter must not change until AnswerCells
  // has finished. The first unknown ID ends the search with its failure recorded.
  auto look_up = [&](const MemberMap& map, const std::uint32_t* ids, std::uint32_t count,
                     const char* axis, std::vector<const std::vector<std::uint32_t>*>& found) {
    for (std::uint32_t i = 0; i < count; ++i) {
      const auto it = map.find(ids[i]);
      if (it == map.end())
        return Fail(connection, ZVDS_E_NOT_FOUND,
                    std::string(axis) + " member " + std::to_string(ids[i]) +
                        " was not named by the last filter query.");
      found.push_back(&it->second);
    }
    // The lambda declares no return type, so this value must have the same type as the one Fail
    // returns.
    return std::uint16_t{ZVDS_OK};
  };
  std::vector<const std::vector<std::uint32_t>*> rows;
  std::vector<const std::vector<std::uint32_t>*> columns;
  if (const auto status = look_up(open->filter.rows, row_members, row_count, "Row", rows))
    return status;
  if (const auto status =
          look_up(open->filter.columns, column_members, column_count, "Column", columns))
    return status;
  std::vector<ZVDS_RESULT> cells;
  if (const auto status = AnswerCells(connection, *open, open->filter.context, rows, columns, cells))
    return status;
  // The caller's records are written only when all cells are answered; a failure leaves them
  // untouched.
  std::copy(cells.begin(), cells.end(), results);
  return ZVDS_OK;
} catch (...) {
  return CaughtAtBoundary(connection);
}
