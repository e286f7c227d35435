// The diagnostic log: a text file in the home folder, created (or emptied) when opened, beginning
// with a time-stamped header line and then one line per message. Writing never fails for the
// caller: file errors are dropped.
//
// File format (Windows text): every line ends with CR LF, line feeds inside a message included.
//   Log file creation - Monday, January 17, 2000, 14:05:09
//   <message>
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "win/home.h"

class CBlackBox {
public:
  // Neither opens a file; the path is the one StartLogging compares with.
  CBlackBox() = default;
  explicit CBlackBox(std::string_view path) : path_(path) {}
  // Copies share the open file; it is closed when the last of them closes it.
  CBlackBox(const CBlackBox&) = default;
  CBlackBox& operator=(const CBlackBox&) = default;
  ~CBlackBox();

  // Opens `path` unless it is already open under the path given at construction.
  void StartLogging(std::string_view path);
  void StopLogging() { CloseLogFile(); }

  // Writes the text, as it stands, and a line end; nothing happens without an open file.
  void LogMessage(std::string_view text);

  // `path` names a file in the home folder (win/home.h), in a folder that exists there. Closes
  // any open file, creates or empties the file and writes the header line. False, with nothing
  // changed, for an empty path; false, with no file open, when it cannot be created.
  bool OpenLogFile(std::string_view path);

  // Gives up this object's hold on the file, closing it when no copy shares it; false when
  // closing failed. No file is open afterwards.
  bool CloseLogFile();

private:
  void Write(std::string_view text);

  std::string path_;
  std::shared_ptr<win::UniqueFd> file_;
};
