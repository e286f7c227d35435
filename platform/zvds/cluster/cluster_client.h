// Talks to a column-store cluster over its HTTP interface: each statement is posted to the first
// node that answers, with the account's name and password as basic authentication (never in the
// address, never logged), bounded in time on connecting and as a whole.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace zvds {

struct ClusterAccount {
  std::string user;  // empty: the cluster's default account
  std::string password;
};

class ClusterClient {
public:
  // An empty database leaves statements in the cluster's default database.
  ClusterClient(std::vector<std::string> urls, ClusterAccount account, std::string database);

  // Runs `sql` with the cluster's `settings` (name and value, sent as query parameters) and
  // answers its output in `body`; false with `error` (UTF-8, no secret in it) when no node answers
  // in time or the cluster refuses the statement. `timeout_ms` bounds the whole statement.
  bool Run(const std::string& sql, const std::vector<std::pair<std::string, std::string>>& settings,
           long timeout_ms, std::string& body, std::string& error) const;

  const std::string& database() const { return database_; }
  const std::vector<std::string>& urls() const { return urls_; }

  // A node may take this long to accept a connection before the next one is tried.
  static constexpr long kConnectTimeoutMs = 2000;

private:
  // Posts to one node: 0 when it answered (`status` holds the HTTP status), else the transport
  // failure's text in `error`.
  bool Post(const std::string& url, const std::string& sql, long timeout_ms, long& status,
            std::string& body, std::string& error) const;

  std::vector<std::string> urls_;
  ClusterAccount account_;
  std::string database_;
};

// The cluster's form of a name: in back quotes, a back quote or backslash escaped.
std::string QuoteClusterName(const std::string& name);

// The cluster's form of a text value: in single quotes, a quote or backslash escaped.
std::string QuoteClusterText(const std::string& text);

}  // namespace zvds
