// The HTTP client library, loaded on a cluster's first request instead of linked: linked, it made
// every process that opens a cube load some thirty libraries (20 ms of each start on a virtual
// machine) whether it ever asks a cluster or not.
#pragma once

#include <curl/curl.h>

#include <string>

namespace zvds {

struct CurlLibrary {
  decltype(&curl_global_init) global_init;
  decltype(&curl_easy_init) easy_init;
  decltype(&curl_easy_cleanup) easy_cleanup;
  decltype(&curl_easy_setopt) easy_setopt;
  decltype(&curl_easy_perform) easy_perform;
  decltype(&curl_easy_strerror) easy_strerror;
  decltype(&curl_easy_getinfo) easy_getinfo;
  decltype(&curl_easy_escape) easy_escape;
  decltype(&curl_free) free;

  // The library, loaded and started once for the process; null when it cannot be, with `error`
  // saying why.
  static const CurlLibrary* Get(std::string& error);
};

}  // namespace zvds
