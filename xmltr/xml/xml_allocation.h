// Allocation of the XML library's nodes and attributes. The adding operations answer null or 0
// when it fails, as the platform's allocator did, instead of throwing.
#pragma once

// True when the next allocation must fail: only ever so under xml_allocation_testing.h.
bool XMLAllocationFails();
