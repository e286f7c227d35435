// Workbooks in the stand-in's own file format (docs/workbook-format.md): sheets, cells with
// values, formulas, formats, borders and comments, handler names, and macro modules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ole/ref.h"

namespace excel {

class Application;
class Workbook;

// Largest workbook file read.
inline constexpr std::size_t kMaxWorkbookFile = std::size_t{64} * 1024 * 1024;

// Raises with a message for a workbook the reader would refuse (too many sheets or modules, a
// text over 1 MiB, a file over kMaxWorkbookFile).
std::string WorkbookText(const Workbook& book);

// A new workbook of the application, not yet open in it, named `name` and Saved. Raises with a
// message naming the line for a file that is cut, changed or not a workbook; nothing is half-read.
ole::Ref<Workbook> ReadWorkbookText(Application& app, std::string_view text,
                                    std::string name);

// A relative path names a file in the home folder. Saving replaces the file atomically and gives
// the workbook the file's name and folder, and makes it Saved; a workbook that cannot be written
// whole replaces nothing. Both raise with a message on failure. Links are not followed, and only
// a regular file is read.
void SaveWorkbookFile(Workbook& book, const std::string& path);
ole::Ref<Workbook> ReadWorkbookFile(Application& app, const std::string& path);

// Whether `path` names the workbook's own file and that file is no longer the version the
// workbook was read from or last saved as: another process saved over it or changed it. The file
// is its own by identity, not by the text of the path: its name in its folder however the path
// reaches the folder (a linked folder, "dir/.."), or the very file it read (a hard link). False
// for a workbook never read or saved, and for a file that is gone.
bool ChangedSinceRead(const Workbook& book, const std::string& path);

// The file a save writes, replaced atomically by `content` (a relative path in the home folder);
// raises with a message naming the path when it cannot be written.
void ReplaceWorkbookFile(const std::string& path, std::string_view content);

// Raises the message of a save to `path` that failed with the file service's `status`.
[[noreturn]] void RaiseNotSaved(const std::string& path, std::uint32_t status);

}  // namespace excel
