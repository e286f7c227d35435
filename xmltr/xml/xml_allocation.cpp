/*
 * Counts allocations down to one planned failure: set to 2, two pass, the third fails, and the
 * counter ends below zero, disarmed.
 */
#include "xmltr/xml/xml_allocation.h"
#include "xmltr/xml/xml_allocation_testing.h"

namespace {

int g_allocations_until_failure = -1;  // none planned

}  // namespace

bool XMLAllocationFails() {
  if (g_allocations_until_failure < 0) return false;
  return g_allocations_until_failure-- == 0;
}

void FailXMLAllocationAfter(int successes) { g_allocations_until_failure = successes; }
