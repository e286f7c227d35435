// What the zvxl benchmarks share: a scratch folder whose home both zvxl and the data server use,
// a cube made in it from SQL, and zvxl run over that cube in a new process of its own. The
// including target defines ZVXL_PROGRAM and ZVDS_SCHEMA_PATH.
#pragma once

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace zvxl_process {

[[noreturn]] inline void Fail(const std::string& why) {
  std::fprintf(stderr, "%s\n", why.c_str());
  std::exit(1);
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

class Scratch {
public:
  // The data server's column images go where zvxl's do, and nowhere outside the folder.
  Scratch() {
    char folder[] = "/tmp/zvxl-bench-XXXXXX";
    if (!mkdtemp(folder)) Fail("No folder for the benchmark.");
    folder_ = folder;
    home_ = folder_ + "/home";
    setenv("ZVXL_HOME", home_.c_str(), 1);
    std::filesystem::create_directory(home_);
  }
  ~Scratch() { std::filesystem::remove_all(folder_); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  const std::string& Folder() const { return folder_; }
  const std::string& Home() const { return home_; }

  // A cube file of the name in the folder, its rows inserted by the SQL.
  std::string MakeCube(const std::string& name, const std::string& sql) const {
    const std::string cube = folder_ + "/" + name;
    sqlite3* db = nullptr;
    sqlite3_open(cube.c_str(), &db);
    const std::string all = ReadFile(ZVDS_SCHEMA_PATH) + "BEGIN;" + sql + "COMMIT;";
    if (sqlite3_exec(db, all.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) Fail("No cube.");
    sqlite3_close(db);
    return cube;
  }

  // zvxl in a new process, a fresh home but for its column images: the cube opened and its
  // crosstab laid out, then `then`, then the script `lines` if any (windows' lines among them);
  // what it printed. `program` runs in zvxl's place (another build of it, say).
  std::string Zvxl(const std::string& cube, const std::string& then, const std::string& lines = "",
                   const std::string& program = ZVXL_PROGRAM) const {
    for (const auto& entry : std::filesystem::directory_iterator(home_))
      if (entry.path().filename() != "cache") std::filesystem::remove_all(entry.path());
    const std::string first = "'open \"" + cube + "\"; attach" + then + "'";
    std::string command = "ZVXL_HOME='" + home_ + "' '" + program + "' ";
    if (lines.empty()) {
      command += "-c " + first;
    } else {
      std::ofstream(folder_ + "/script.zvxl") << lines;
      command += "-cmd " + first + " '" + folder_ + "/script.zvxl'";
    }
    command += " >'" + folder_ + "/out.txt'";
    const int status = std::system(command.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Fail("zvxl failed: " + command);
    return ReadFile(folder_ + "/out.txt");
  }

private:
  std::string folder_, home_;
};

}  // namespace zvxl_process
