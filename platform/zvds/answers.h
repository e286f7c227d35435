// The answers the data server allocates for its callers (the open answer, extended-query and
// filter-query answers): their storage lives in the engine until the caller hands the answer back.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "zvds/cube_model.h"
#include "zvds/engine.h"
#include "zvds/zvds.h"

namespace zvds {

void FillOpenAnswer(const std::shared_ptr<const CubeModel>& model, const Connection& connection,
                    ZVDS_OPEN_ANSWER& answer);

// The members are category indexes of the model, in answer order. Texts: each member's code and
// label, or its label alone.
void FillQueryAnswer(const std::shared_ptr<const CubeModel>& model,
                     const std::vector<std::uint32_t>& members, bool codes_and_labels,
                     ZVDS_QX& answer);

// The filter-query answer: one record per row member, then per column member.
void FillFilterAnswer(std::vector<ZVDS_FQ_MEMBER> rows, std::vector<ZVDS_FQ_MEMBER> columns,
                      ZVDS_FQ& answer);

// Frees an answer and clears its pointers; ZVDS_OK also for one handed back before.
std::uint16_t ReleaseAnswer(std::uint16_t kind, void* object);

}  // namespace zvds
