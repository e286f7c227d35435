// Builds the sample cube files from their SQL at build time, and packs a cube file:
//   zvds_make_cube build OUT SQL...   runs the SQL files into a new cube file OUT, then opens it
//                                     with the data server's loader, so a broken sample fails
//   zvds_make_cube pack IN OUT        writes the packed form of IN
//   zvds_make_cube load CUBE SERVER   copies the facts of CUBE into the cluster of SERVER (an
//                                     entry of zvds-servers.ini with Engine=clickhouse)
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "win/code_page.h"
#include "zvds/cluster/cluster_loader.h"
#include "zvds/cube_loader.h"
#include "zvds/packed_file.h"
#include "zvds/sqlite_db.h"

namespace {

int Usage() {
  std::fputs("usage: zvds_make_cube build OUT SQL... | pack IN OUT | load CUBE SERVER\n", stderr);
  return 2;
}

int Error(const std::string& text) {
  std::fprintf(stderr, "zvds_make_cube: %s\n", text.c_str());
  return 1;
}

bool ReadFile(const std::string& path, std::string& text) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  text = bytes.str();
  return static_cast<bool>(file);
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << bytes;
  return static_cast<bool>(file.flush());
}

int Build(const std::string& out, int count, char** sql_files) {
  const std::string temporary = out + ".building";
  std::remove(temporary.c_str());
  {
    zvds::Database db;
    std::string error;
    if (!db.OpenForWriting(temporary, error)) return Error(temporary + ": " + error);
    if (!db.Execute("BEGIN", error)) return Error(error);
    for (int i = 0; i < count; ++i) {
      std::string sql;
      if (!ReadFile(sql_files[i], sql)) return Error(std::string("cannot read ") + sql_files[i]);
      if (!db.Execute(sql, error)) return Error(std::string(sql_files[i]) + ": " + error);
    }
    if (!db.Execute("COMMIT", error) || !db.Execute("VACUUM", error)) return Error(error);
  }
  zvds::CubeModel model;
  std::string explanation;
  if (zvds::LoadCubeFile(temporary, model, explanation) != 0) return Error(explanation);
  if (std::rename(temporary.c_str(), out.c_str()) != 0) return Error("cannot write " + out);
  return 0;
}

int Pack(const std::string& in, const std::string& out) {
  std::string plain;
  if (!ReadFile(in, plain)) return Error("cannot read " + in);
  if (!WriteFile(out, zvds::PackBytes(plain))) return Error("cannot write " + out);
  return 0;
}

int Load(const std::string& cube, const std::string& server) {
  std::string explanation;
  const auto status = zvds::LoadCubeIntoCluster(
      cube, win::Utf8ToWindows1252(server), zvds::kDefaultLoadBatchRows,
      [](std::uint64_t copied, std::uint64_t total) {
        std::fprintf(stderr, "\rzvds_make_cube: %llu of %llu fact rows copied",
                     static_cast<unsigned long long>(copied),
                     static_cast<unsigned long long>(total));
      },
      explanation);
  std::fputc('\n', stderr);
  return status ? Error(explanation) : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::string(argv[1]) == "build") return Build(argv[2], argc - 3, argv + 3);
  if (argc == 4 && std::string(argv[1]) == "pack") return Pack(argv[2], argv[3]);
  if (argc == 4 && std::string(argv[1]) == "load") return Load(argv[2], argv[3]);
  return Usage();
}
