// Base-129 number text: the 64 bits of a double written as 0 to 10 digits, each the byte 48 + d
// (d from 0 to 128), least significant first. The digits hold no double quote, comma or byte
// below 48, so the text stands inside a quoted formula argument as it is; decoding gives back the
// same bit pattern for every double.
#pragma once

#include <string>
#include <string_view>

// +0.0 gives the empty text.
std::string DoubleToBase129(double value);

// The empty text (and a null pointer) gives 0.0.
double Base129ToDouble(const char* text);
double Base129ToDouble(std::string_view text);
