/*
 * Copies at most three bytes, leaving the fourth as terminator.
 */
#include "common/xcode.h"

#include <cstring>

CXCode::CXCode() : code_{' ', ' ', ' ', '\0'} {}

CXCode::CXCode(const char* text) {
  if (text) std::strncpy(code_.data(), text, kMaxLength);
}
