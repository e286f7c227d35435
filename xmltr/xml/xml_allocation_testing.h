// Fault injection for tests: the allocation after the next `successes` ones fails, once.
#pragma once

void FailXMLAllocationAfter(int successes);
