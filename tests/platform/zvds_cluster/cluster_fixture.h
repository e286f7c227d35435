// Shared helpers of the cluster tests: the local two-shard cluster the CTest fixture started
// (tools/cluster), the servers file naming it, cubes loaded into it, and a fake node that answers
// as a failing cluster would.
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/zvds/zvds_fixture.h"
#include "zvds/cluster/cluster_loader.h"
#include "zvds/zvds.h"

namespace zvds_cluster_test {

inline int ClusterPort() {
  const char* port = std::getenv("CLUSTER_PORT");
  return port ? std::atoi(port) : 18120;
}

// The shards' HTTP addresses, as tools/cluster places them.
inline std::string ShardUrl(int shard) {
  return "http://127.0.0.1:" + std::to_string(ClusterPort() + shard);
}

inline std::string Home() { return std::getenv("ZVXL_HOME"); }

// The folder of the servers' metadata files.
inline std::string CubeFolder() {
  const std::string folder = Home() + "/cubes";
  std::filesystem::create_directories(folder);
  return folder;
}

// A servers file entry of a cluster server; `urls` as Url= takes them.
inline std::string ClusterEntry(const std::string& name, const std::string& urls,
                                int timeout_seconds = 20) {
  return "[" + name + "]\nFolder=" + CubeFolder() + "\nEngine=clickhouse\nUrl=" + urls +
         "\nDatabase=zvds_test\nCluster=zvds\nTimeout=" + std::to_string(timeout_seconds) + "\n";
}

inline void WriteServers(const std::string& text) {
  std::ofstream(Home() + "/zvds-servers.ini") << text;
}

inline void WriteCredentials(const std::string& text, mode_t mode) {
  const std::string path = Home() + "/zvds-credentials.ini";
  std::ofstream(path) << text;
  ::chmod(path.c_str(), mode);
}

// The server "Cluster" on both shards, and the entries of `more`.
inline void UseCluster(const std::string& more = "") {
  WriteServers(ClusterEntry("Cluster", ShardUrl(1) + ", " + ShardUrl(2)) + more);
}

// Copies a cube file into the server's folder under `as` and its facts into the cluster.
inline void LoadIntoCluster(const std::string& path, const std::string& as) {
  const std::string copy = CubeFolder() + "/" + as;
  std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
  std::string explanation;
  ASSERT_EQ(zvds::LoadCubeIntoCluster(copy, "Cluster", 40000, {}, explanation), ZVDS_OK)
      << explanation;
}

using zvds_test::Explanation;
using zvds_test::OpenCube;
using zvds_test::SamplePath;
using zvds_test::Session;

// A node on a loopback port that answers each request by the next of its behaviours: the row
// count of a cube and that it has no table of units (the two requests of an opening), an answer
// cut off in the middle, no answer at all until the node is stopped, or the next of `bodies`.
class FakeNode {
public:
  enum class Behaviour { kCount, kNoUnits, kCut, kSilent, kBody };

  explicit FakeNode(std::vector<Behaviour> behaviours, std::vector<std::string> bodies = {})
      : behaviours_(std::move(behaviours)), bodies_(std::move(bodies)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size);
    ::listen(listener_, 8);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~FakeNode() {
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int requests() const { return requests_; }

private:
  void Serve() {
    std::size_t next_body = 0;
    for (std::size_t next = 0;; ++next) {
      const int client = ::accept(listener_, nullptr, nullptr);
      if (client < 0) return;
      ReadRequest(client);
      ++requests_;
      const Behaviour behaviour = behaviours_[std::min(next, behaviours_.size() - 1)];
      if (behaviour == Behaviour::kCount) {
        SendAnswer(client, std::string("\x10\0\0\0\0\0\0\0", 8));  // 16 rows
      } else if (behaviour == Behaviour::kNoUnits) {
        SendAnswer(client, std::string("\0", 1));  // no such table
      } else if (behaviour == Behaviour::kBody) {
        SendAnswer(client, bodies_[next_body++]);
      } else if (behaviour == Behaviour::kCut) {
        Send(client, "HTTP/1.1 200 OK\r\nContent-Length: 4096\r\nConnection: close\r\n\r\nabc");
      } else {
        while (!stopping_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      ::close(client);
    }
  }
  static void ReadRequest(int client) {
    std::string request;
    char buffer[65536];
    std::size_t body_at = std::string::npos;
    std::size_t length = 0;
    while (body_at == std::string::npos || request.size() < body_at + length) {
      const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
      if (got <= 0) return;
      request.append(buffer, static_cast<std::size_t>(got));
      if (body_at == std::string::npos &&
          (body_at = request.find("\r\n\r\n")) != std::string::npos) {
        body_at += 4;
        const std::size_t field = request.find("Content-Length: ");
        if (field != std::string::npos && field < body_at)
          length = std::stoul(request.substr(field + 16));
      }
    }
  }
  static void SendAnswer(int client, const std::string& body) {
    Send(client, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                     "\r\nConnection: close\r\n\r\n" + body);
  }
  static void Send(int client, const std::string& text) {
    (void)!::send(client, text.data(), text.size(), MSG_NOSIGNAL);
  }

  std::vector<Behaviour> behaviours_;
  std::vector<std::string> bodies_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> requests_{0};
  std::thread thread_;
};

}  // namespace zvds_cluster_test
