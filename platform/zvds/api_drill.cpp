// Drill-through: a cell's drill list and the link to one of its targets.
#include <cstring>
#include <string>

#include "zvds/api_support.h"
#include "zvds/cell_requests.h"
#include "zvds/drill_targets.h"
#include "zvds/zvds.h"

using namespace zvds;

namespace {

constexpr std::size_t kMaxAnswerBytes = 0xFFFE;  // so the length with its zero fits 16 bits

// Counts the closing zero. A text of 0xFFFE bytes gives 0xFFFF, the largest value the type holds;
// one byte more would wrap to 0.
std::uint16_t LengthOf(const std::string& text) {
  return static_cast<std::uint16_t>(text.size() + 1);
}

// The strict comparison keeps a byte for the closing zero: a text of 9 bytes fits a size of 10 but
// not a size of 9. A null buffer never fits, whatever size comes with it.
bool Fits(const std::string& text, std::uint16_t size, const char* buffer) {
  return buffer && text.size() < size;
}

// Writes the whole text, or an empty one when it does not fit and there is room for that.
void WriteWhole(const std::string& text, std::uint16_t size, char* buffer) {
  if (Fits(text, size, buffer))
    std::memcpy(buffer, text.c_str(), text.size() + 1);
  else if (buffer && size > 0)
    buffer[0] = '\0';
}

std::uint16_t TooLong(std::uint16_t connection) {
  return Fail(
      connection, ZVDS_E_INVALID_ARGUMENT,
      "The drill-through answer is longer than " + std::to_string(kMaxAnswerBytes) + " bytes.");
}

// Starts a drill call: the open cube and the cell's categories, or the recorded failure.
std::uint16_t BeginDrillCall(std::uint16_t connection, const std::uint32_t* context,
                             Connection*& open, std::vector<std::uint32_t>& cell) {
  // BeginCall has recorded its own failure, so its status is passed on as it is. ReadCategoryList
  // only hands back a status and an explanation, which are recorded here.
  if (const auto status = BeginCall(connection, open)) return status;
  std::string explanation;
  if (const auto status = ReadCategoryList(*open->model, context, cell, explanation))
    return Fail(connection, status, explanation);
  return ZVDS_OK;
}

}  // namespace

// A buffer that is null or too small is no failure here: the call answers ZVDS_OK with the full
// length, so a caller can ask for the length first and call again with enough room.
// zvdsGetDrillLink treats the same case as an error. The length is required, the buffer and the
// count are optional.
std::uint16_t zvdsGetDrillList(std::uint16_t connection, std::uint32_t measure_id,
                               const std::uint32_t* context, std::uint16_t size, char* buffer,
                               std::uint16_t* length, std::uint16_t* count) try {
  Connection* open = nullptr;
  std::vector<std::uint32_t> cell;
  if (const auto status = BeginDrillCall(connection, context, open, cell)) return status;
  if (!length) return Fail(connection, ZVDS_E_INVALID_ARGUMENT, "A required argument is missing.");
  std::size_t entries = 0;
  const std::string list = DrillList(*open->model, measure_id, cell, entries);
  // Tested before anything is written, so this failure leaves the buffer, the length and the count
  // as they were.
  if (list.size() > kMaxAnswerBytes) return TooLong(connection);
  WriteWhole(list, size, buffer);
  *length = LengthOf(list);
  // Capped rather than cast alone: 65,536 entries are answered as 65,535, where a bare cast would
  // answer 0.
  if (count) *count = static_cast<std::uint16_t>(std::min<std::size_t>(entries, 0xFFFF));
  return ZVDS_OK;
} catch (...) {
  return CaughtAtBoundary(connection);
}

std::uint16_t zvdsGetDrillLink(std::uint16_t connection, std::uint32_t measure_id,
                               const std::uint32_t* context, std::uint16_t type,
                               const char* identifier, std::uint16_t link_size, char* link,
                               std::uint16_t* link_length, std::uint16_t info_size, char* info,
                               std::uint16_t* info_length) try {
  Connection* open = nullptr;
  std::vector<std::uint32_t> cell;
  if (const auto status = BeginDrillCall(connection, context, open, cell)) return status;
  if (!identifier || !link_length || !info_length)
    return Fail(connection, ZVDS_E_INVALID_ARGUMENT, "A required argument is missing.");
  const CubeModel& model = *open->model;
  const DrillTarget* target = FindDrillTarget(model, measure_id, cell, type, identifier);
  if (!target)
    return Fail(connection, ZVDS_E_NOT_FOUND,
                "The cell has no drill target of this kind and file.");
  const std::string text = DrillLink(model, *target, identifier, cell);
  if (text.size() > kMaxAnswerBytes) return TooLong(connection);
  *link_length = LengthOf(text);
  *info_length = LengthOf(target->info);
  // Both lengths are set before this test, so one failed call tells the caller how large both
  // buffers must be. The two texts are delivered together or not at all: a link that fits is still
  // withheld when the info does not fit.
  if (!Fits(text, link_size, link) || !Fits(target->info, info_size, info)) {
    // An empty text fits a buffer of one byte or more, so each buffer with any room ends up as an
    // empty string instead of keeping its old content.
    WriteWhole({}, link_size, link);
    WriteWhole({}, info_size, info);
    return Fail(connection, ZVDS_E_BUFFER_TOO_SMALL, "The drill link does not fit the buffers.");
  }
  WriteWhole(text, link_size, link);
  WriteWhole(target->info, info_size, info);
  return ZVDS_OK;
} catch (...) {
  return CaughtAtBoundary(connection);
}
