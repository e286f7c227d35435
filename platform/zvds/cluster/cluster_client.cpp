/*
 * Sends SQL statements over HTTP to the nodes of a cluster, one node after another until one
 * answers. Run builds the query string and shares out the time, Post makes a single transfer
 * through libcurl, and Collect gathers the answer as it arrives. A failed transfer moves on to the
 * next address, whereas an HTTP answer of whatever status ends the search. Failures come back as
 * false with a text in `error`.
 */
#include "zvds/cluster/cluster_client.h"

#include <chrono>
#include <memory>

#include "zvds/cluster/curl_library.h"

namespace zvds {
namespace {

// The most bytes one answer of the cluster may hold.
constexpr std::size_t kMaxAnswerBytes = std::size_t{1} << 30;

// Lives on Post's stack for one transfer and borrows the caller's string. The flag lets Post tell
// a transfer stopped for size from other failures.
struct Answer {
  std::string* body;
  bool too_large = false;
};

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* user) {
  auto* answer = static_cast<Answer*>(user);
  const std::size_t bytes = size * count;
  // An answer of exactly kMaxAnswerBytes still passes. The test comes before the append, so the
  // body never grows beyond the limit.
  if (answer->body->size() + bytes > kMaxAnswerBytes) {
    answer->too_large = true;
    return 0;  // stops the transfer
  }
  answer->body->append(data, bytes);
  return bytes;
}

// With ' as the quote, it's becomes 'it\'s'. Backslashes are escaped too, because one at the end
// of the text would otherwise escape the closing quote.
std::string Escaped(const std::string& text, char quote) {
  std::string out(1, quote);
  for (char c : text) {
    if (c == quote || c == '\\') out += '\\';
    out += c;
  }
  return out += quote;
}

// The first line of the cluster's refusal, which names the failure.
std::string FirstLine(const std::string& text) {
  // Without a line break find gives npos, and substr then takes the whole text.
  const std::string line = text.substr(0, text.find('\n'));
  return line.size() > 400 ? line.substr(0, 400) + "..." : line;
}

}  // namespace

ClusterClient::ClusterClient(std::vector<std::string> urls, ClusterAccount account,
                             std::string database)
    : urls_(std::move(urls)), account_(std::move(account)), database_(std::move(database)) {}

// True means only that an HTTP answer arrived; the caller has to judge `status`, which is not set
// on failure.
bool ClusterClient::Post(const std::string& url, const std::string& sql, long timeout_ms,
                         long& status, std::string& body, std::string& error) const {
  const CurlLibrary* library = CurlLibrary::Get(error);
  if (!library) return false;
  std::unique_ptr<CURL, void (*)(CURL*)> curl(library->easy_init(), library->easy_cleanup);
  if (!curl) {
    error = "the HTTP client could not start";
    return false;
  }
  Answer answer{&body};
  // Drops what an earlier node may have sent before its transfer failed.
  body.clear();
  CURL* handle = curl.get();
  // libcurl does not copy the POSTFIELDS data, so `sql` must stay unchanged until easy_perform
  // returns. The size is given explicitly, so the statement is not cut at a zero byte. With
  // redirects off, a 3xx answer comes back as a plain status.
  const auto set = library->easy_setopt;
  set(handle, CURLOPT_URL, url.c_str());
  set(handle, CURLOPT_POST, 1L);
  set(handle, CURLOPT_POSTFIELDS, sql.data());
  set(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(sql.size()));
  set(handle, CURLOPT_WRITEFUNCTION, Collect);
  set(handle, CURLOPT_WRITEDATA, &answer);
  set(handle, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
  set(handle, CURLOPT_TIMEOUT_MS, timeout_ms);
  set(handle, CURLOPT_NOSIGNAL, 1L);
  set(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  set(handle, CURLOPT_FOLLOWLOCATION, 0L);
  if (!account_.user.empty()) {
    set(handle, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
    set(handle, CURLOPT_USERNAME, account_.user.c_str());
    set(handle, CURLOPT_PASSWORD, account_.password.c_str());
  }
  const CURLcode code = library->easy_perform(handle);
  // Tested before the code, because stopping in Collect also makes libcurl report a write error,
  // which would hide the real reason.
  if (answer.too_large) {
    error = "its answer is larger than " + std::to_string(kMaxAnswerBytes) + " bytes";
    return false;
  }
  if (code != CURLE_OK) {
    error = library->easy_strerror(code);
    return false;
  }
  library->easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  return true;
}

bool ClusterClient::Run(const std::string& sql,
                        const std::vector<std::pair<std::string, std::string>>& settings,
                        long timeout_ms, std::string& body, std::string& error) const {
  const CurlLibrary* library = CurlLibrary::Get(error);
  if (!library) return false;
  // Parameters are escaped by the HTTP client; the statement itself travels as the body.
  auto escape = [library](const std::string& text) {
    // The escaped string belongs to libcurl and has to be released with its own free function,
    // after it has been copied.
    char* escaped = library->easy_escape(nullptr, text.c_str(), static_cast<int>(text.size()));
    std::string out = escaped ? escaped : "";
    library->free(escaped);
    return out;
  };
  // A database `sales` and a setting `a` of 5 give "database=sales&a=5".
  std::string query;
  if (!database_.empty()) query = "database=" + escape(database_);
  for (const auto& [name, value] : settings)
    query += (query.empty() ? "" : "&") + escape(name) + "=" + escape(value);
  // Every node tried shares the one time limit of the statement.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  std::string failures;
  for (const std::string& url : urls_) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    // Zero must not reach Post, as libcurl takes a timeout of 0 to mean no limit. With a limit of
    // 30000 ms, a first node that fails after 10000 leaves 20000 for the second.
    if (left <= 0) {
      failures += (failures.empty() ? "" : "; ") + std::string("no answer within the time limit");
      break;
    }
    long status = 0;
    std::string failure;
    // The reason is kept with its address, so that if no node answers the final error lists what
    // happened at those tried.
    if (!Post(url + "/?" + query, sql, static_cast<long>(left), status, body, failure)) {
      failures += (failures.empty() ? "" : "; ") + url + ": " + failure;
      continue;
    }
    if (status == 200) return true;
    // A node that answers has judged the statement: another node would judge it the same.
    error = url + " refused the query (HTTP " + std::to_string(status) + "): " + FirstLine(body);
    return false;
  }
  // `failures` is empty here only when `urls_` is, since each pass of the loop either returns or
  // adds to it.
  error = failures.empty() ? "no address is given" : failures;
  return false;
}

std::string QuoteClusterName(const std::string& name) { return Escaped(name, '`'); }

std::string QuoteClusterText(const std::string& text) { return Escaped(text, '\''); }

}  // namespace zvds
