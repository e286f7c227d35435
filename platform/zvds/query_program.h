// Extended-query programs (zvdsQueryEx): postfix byte code, 32-bit operands low byte first,
// closed by the bytes 1 0. The opcodes run here are those of category browsing; the rest of the
// language is refused with ZVDS_E_BAD_EXPRESSION.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zvds/cube_model.h"

namespace zvds {

// The longest program read: its closing bytes must come within this many bytes.
inline constexpr std::size_t kMaxProgramBytes = 65536;

// Runs a program; ZVDS_OK with the member categories (model indexes, in order, without repeats)
// or a status with the explanation (UTF-8).
std::uint16_t RunProgram(const CubeModel& model, const std::uint8_t* program,
                         std::vector<std::uint32_t>& members, std::string& explanation);

}  // namespace zvds
