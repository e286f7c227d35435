// Text of the node viewer lines: printf formats with the platform's conventions, numbers always
// with a point as the decimal separator whatever the process locale.
#pragma once

#include <string>

std::string FormatNodeText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// What "%f" prints for value in the "C" locale.
std::string FixedText(double value);
