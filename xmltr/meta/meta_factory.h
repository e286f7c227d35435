// The factory of the metadata tree: the 48 type codes that AddChild and DetachChildren know, each
// with its node name and the record class it makes.
#pragma once

#include <cstdint>
#include <memory>

#include "xmltr/meta/meta_node.h"

// A default-constructed node of the code's class, with the code as its type and the table's name;
// null for a code the table does not hold (whole 64-bit equality). Allocation failure throws.
std::unique_ptr<CMetaNode> CreateMetaNode(std::uint64_t code);
