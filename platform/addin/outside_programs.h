// The outside programs that drill-through starts, the report writer and the desktop client, as
// zvxl installs them: their setup's registry entries and class factories, in this process. What a
// person would see them do is shown as lines of text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "outside/desktop_client.h"
#include "outside/report_writer.h"

namespace addin {

class OutsidePrograms {
public:
  OutsidePrograms() = default;
  ~OutsidePrograms();
  OutsidePrograms(const OutsidePrograms&) = delete;
  OutsidePrograms& operator=(const OutsidePrograms&) = delete;

  // Installs both, their server the program file given (they run inside it); raises CommandError
  // when a class cannot be registered.
  void Install(const std::string& program);

  // Writes what the programs were asked since the last time, a line a call:
  // "report writer: ..." and "desktop client: ...".
  void ShowCalls(std::ostream& out);

private:
  std::shared_ptr<outside::ReportWriterRecord> report_writer_ =
      std::make_shared<outside::ReportWriterRecord>();
  std::shared_ptr<outside::DesktopClientRecord> desktop_client_ =
      std::make_shared<outside::DesktopClientRecord>();
  std::uint32_t report_writer_cookie_ = 0;
  std::uint32_t desktop_client_cookie_ = 0;
  std::size_t report_writer_shown_ = 0;
  std::size_t requests_shown_ = 0;
  std::size_t desktop_client_shown_ = 0;
};

}  // namespace addin
