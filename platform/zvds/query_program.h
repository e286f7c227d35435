// Extended-query programs (zvdsQueryEx): postfix byte code over typed items (sets of categories,
// values, conditions), 32-bit operands low byte first, closed by the bytes 1 0. What each opcode
// does is written down in docs/byte-programs.md.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zvds/cube_model.h"
#include "zvds/currencies.h"

namespace zvds {

// The longest program read: its closing bytes must come within this many bytes.
inline constexpr std::size_t kMaxProgramBytes = 65536;
// The most work one program may do (categories visited, characters compared).
inline constexpr std::uint64_t kMaxProgramWork = std::uint64_t{1} << 27;

struct ProgramRequest {
  const std::uint8_t* program = nullptr;
  std::size_t length = kMaxProgramBytes;         // bytes that may be read, at most
  std::vector<std::uint32_t> context;            // model indexes, for the members' cells
  const DisplayCurrencies* currencies = nullptr; // null: every measure in its own currency
  std::uint64_t work_limit = kMaxProgramWork;
};

// Runs a program; ZVDS_OK with the member categories (model indexes, in order, without repeats)
// or a status with the explanation (UTF-8).
std::uint16_t RunProgram(const CubeModel& model, const ProgramRequest& request,
                         std::vector<std::uint32_t>& members, std::string& explanation);

}  // namespace zvds
