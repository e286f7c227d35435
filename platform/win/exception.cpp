#include "win/exception.h"

namespace win {

// Out-of-line destructors anchor the type information in this library, so that an exception
// thrown in one shared library is caught by type in another.
PlatformException::~PlatformException() = default;
MemoryException::~MemoryException() = default;

}  // namespace win
