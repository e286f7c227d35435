// The server's command line. The platform's record knows the switches COM starts a local server
// with ("/Embedding", "/Automation"); the server's own adds "register" and "unregister".
#pragma once

#include <span>
#include <string>

class CCommandLineInfo {
public:
  virtual ~CCommandLineInfo() = default;

  // `flag`: the parameter was written after '/' or '-' (which `param` no longer holds).
  virtual void ParseParam(const std::string& param, bool flag, bool last);

  bool run_embedded = false;
  bool run_automated = false;
};

class CServerCommandLineInfo : public CCommandLineInfo {
public:
  // Every switch sets both flags anew, compared exactly, so of several switches the last decides.
  void ParseParam(const std::string& param, bool flag, bool last) override;

  bool unregister = false;
  bool register_server = false;
};

// Hands every parameter to `info`, as the platform parses its process's command line.
void ParseCommandLine(CCommandLineInfo& info, std::span<const std::string> params);
