// The base of drill-through's automation clients: a dispatch driver and member IDs looked up by
// name on first use and kept (-1 while not yet known).
#pragma once

#include <string>
#include <vector>

#include "ole/dispatch.h"
#include "ole/dispatch_driver.h"
#include "ole/guid.h"
#include "ole/variant.h"

class CDispatchClient {
public:
  CDispatchClient() = default;
  CDispatchClient(ole::DispatchPtr dispatch, bool auto_release);
  virtual ~CDispatchClient();
  CDispatchClient(const CDispatchClient&) = delete;
  CDispatchClient& operator=(const CDispatchClient&) = delete;

  // The member's dispatch ID from the object's name lookup; raises ole::OleException when the
  // lookup fails.
  virtual ole::DISPID GetDispID(const std::string& name);

  bool HasDispatch() const { return driver_.GetDispatch() != nullptr; }

protected:
  static constexpr ole::DISPID kUnknownId = -1;

  // Invokes a member as a method, its ID looked up into `id` on first use.
  ole::Variant CallMethod(ole::DISPID& id, const char* name, ole::VARTYPE result,
                          std::vector<ole::Variant> args = {});
  // Creates the object of the class registered under the ProgID; false when it is not
  // registered or cannot be made.
  bool CreateFromProgId(const char* prog_id);

  ole::DispatchDriver driver_;
};

// The report writer's application object.
class CReportWriterApplication : public CDispatchClient {
public:
  // "Tavirel.Application", else the version-dependent "Tavirel.Application.30"; false when
  // neither can be made.
  bool Create();
  void Visible(int flag);
  void Activate();
  void OpenDrillDownReport(const std::string& report, const std::string& filter,
                           const std::string& description);

private:
  ole::DISPID open_drill_down_report_ = kUnknownId;
  ole::DISPID visible_ = kUnknownId;
  ole::DISPID activate_ = kUnknownId;
};
