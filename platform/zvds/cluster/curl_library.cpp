/*
 * Opens libcurl at run time and hands out a table of its functions. The first call of Get loads
 * the library, looks up each function and only then runs the global start; later calls share that
 * outcome, whether it is the table or the error text.
 */
#include "zvds/cluster/curl_library.h"

#include <dlfcn.h>

#include <mutex>

namespace zvds {
namespace {

// The library's interface version: its name has stayed the same since 2006.
constexpr const char* kCurlLibraryName = "libcurl.so.4";

// The function type is deduced from the field being filled, so it follows the declaration in
// curl.h.
template <class Function>
bool Resolve(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

// An empty error means that the table is complete and started; Get tests nothing else.
struct Loaded {
  CurlLibrary curl{};
  std::string error;
};

Loaded Load() {
  Loaded loaded;
  // Kept for the life of the process, as linked libraries are.
  void* library = dlopen(kCurlLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    // dlerror may return null, which must not reach a std::string.
    const char* why = dlerror();
    loaded.error = "the HTTP client library " + std::string(kCurlLibraryName) +
                   " could not be loaded" + (why ? std::string(": ") + why : "");
    return loaded;
  }
  CurlLibrary& curl = loaded.curl;
  const bool resolved = Resolve(library, "curl_global_init", curl.global_init) &&
                        Resolve(library, "curl_easy_init", curl.easy_init) &&
                        Resolve(library, "curl_easy_cleanup", curl.easy_cleanup) &&
                        Resolve(library, "curl_easy_setopt", curl.easy_setopt) &&
                        Resolve(library, "curl_easy_perform", curl.easy_perform) &&
                        Resolve(library, "curl_easy_strerror", curl.easy_strerror) &&
                        Resolve(library, "curl_easy_getinfo", curl.easy_getinfo) &&
                        Resolve(library, "curl_easy_escape", curl.easy_escape) &&
                        Resolve(library, "curl_free", curl.free);
  if (!resolved) {
    loaded.error = "the HTTP client library " + std::string(kCurlLibraryName) +
                   " lacks a function the cluster's client calls";
  } else if (curl.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    loaded.error = "the HTTP client could not start";
  }
  return loaded;
}

}  // namespace

const CurlLibrary* CurlLibrary::Get(std::string& error) {
  // The language runs this initialisation once even when threads arrive together. A failure is
  // kept too, so later calls do not try again.
  static const Loaded loaded = Load();
  if (!loaded.error.empty()) {
    error = loaded.error;
    return nullptr;
  }
  return &loaded.curl;
}

}  // namespace zvds
