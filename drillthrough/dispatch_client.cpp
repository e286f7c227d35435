/*
 * Calls automation objects by member name. CreateFromProgId attaches a new object to the driver,
 * and CallMethod then resolves a name once through GetDispID and invokes by number. The report
 * writer client adds one cached ID per member and must have an object, normally from Create,
 * before its calls can succeed.
 */
#include "drillthrough/dispatch_client.h"

#include "ole/class_registry.h"
#include "ole/ole_exception.h"

namespace {

constexpr const char* kReportWriterProgId = "Tavirel.Application";
constexpr const char* kReportWriterVersionProgId = "Tavirel.Application.30";

}  // namespace

CDispatchClient::CDispatchClient(ole::DispatchPtr dispatch, bool auto_release)
    : driver_(std::move(dispatch), auto_release) {}

CDispatchClient::~CDispatchClient() = default;

// Without an attached object this throws E_POINTER; a failed lookup throws the object's own
// status.
ole::DISPID CDispatchClient::GetDispID(const std::string& name) {
  ole::Dispatch* dispatch = driver_.GetDispatch();
  if (!dispatch) throw ole::OleException(ole::E_POINTER);
  ole::DISPID id = kUnknownId;
  const ole::HRESULT status = dispatch->GetIDsOfNames(name, id);
  if (ole::FAILED(status)) throw ole::OleException(status);
  return id;
}

ole::Variant CDispatchClient::CallMethod(ole::DISPID& id, const char* name, ole::VARTYPE result,
                                         std::vector<ole::Variant> args) {
  // If the lookup throws, the ID stays unknown and the next call tries again. Once it is known,
  // GetDispID and its check for an attached object are skipped.
  if (id == kUnknownId) id = GetDispID(name);
  return driver_.InvokeHelperV(id, ole::DISPATCH_METHOD, result, std::move(args));
}

// The driver is touched only after everything succeeded, so a failure leaves the earlier object
// attached. A creation that reports success but yields no object counts as failure too.
bool CDispatchClient::CreateFromProgId(const char* prog_id) {
  ole::CLSID clsid{};
  ole::DispatchPtr object;
  if (ole::FAILED(ole::CLSIDFromProgID(prog_id, clsid)) ||
      ole::FAILED(ole::CoCreateInstance(clsid, object)) || !object)
    return false;
  driver_.AttachDispatch(std::move(object));
  return true;
}

// The lookup here only chooses the name. Once the first ProgID is registered its outcome is final:
// if creating that object fails, the versioned name is not tried.
bool CReportWriterApplication::Create() {
  ole::CLSID clsid{};
  if (ole::SUCCEEDED(ole::CLSIDFromProgID(kReportWriterProgId, clsid)))
    return CreateFromProgId(kReportWriterProgId);
  return CreateFromProgId(kReportWriterVersionProgId);
}

void CReportWriterApplication::Visible(int flag) {
  // The flag travels as a 16-bit integer, and Visible is invoked as a method, not as a property
  // put.
  CallMethod(visible_, "Visible", ole::VT_BOOL, {ole::Variant(static_cast<std::int16_t>(flag))});
}

void CReportWriterApplication::Activate() { CallMethod(activate_, "Activate", ole::VT_EMPTY); }

void CReportWriterApplication::OpenDrillDownReport(const std::string& report,
                                                   const std::string& filter,
                                                   const std::string& description) {
  // The arguments are given in the member's declared order; its result is dropped.
  CallMethod(open_drill_down_report_, "OpenDrillDownReport", ole::VT_VARIANT,
             {ole::Variant(report), ole::Variant(filter), ole::Variant(description)});
}
