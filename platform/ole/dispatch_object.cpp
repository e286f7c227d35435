/*
 * Serves late-bound calls from a list of members, each with a name, identifier, kind, parameter
 * types and a callable. Invoke finds the member by identifier and flags, checks the argument
 * count, coerces the arguments and runs the callable, turning platform exceptions into
 * DISP_E_EXCEPTION. The list is filled through Add, and ShareMembers can move it into a table that
 * several objects use, so that it is built once.
 */
#include "ole/dispatch_object.h"

#include <new>

#include "ole/coercion.h"
#include "ole/ole_exception.h"
#include "win/ascii_case.h"
#include "win/exception.h"

namespace ole {

namespace {

// Leaves converted alone when the argument can be passed as it is.
HRESULT CoerceArgument(VARTYPE vt, const Variant& arg, Variant& converted,
                       const Variant*& passed) {
  if (vt == VT_VARIANT || arg.Vt() == vt) {
    passed = &arg;
    return S_OK;
  }
  // A by-reference parameter needs the exact type, since a converted copy would not be the
  // caller's variable. A failed coercion, overflow included, is reported as a type mismatch.
  if ((vt & VT_BYREF) != 0 || FAILED(Coerce(arg, vt, converted))) return DISP_E_TYPEMISMATCH;
  passed = &converted;
  return S_OK;
}

ExcepInfo StatusInfo(SCODE scode, std::string description) {
  ExcepInfo info;
  info.scode = scode;
  info.description = std::move(description);
  return info;
}

// Called from a catch block: what the exception in flight says, for the caller. Exceptions that
// are not the platform's are programming errors and keep flying.
ExcepInfo InfoOfCurrentException() {
  // The rethrow lets one function sort the exception by type. Handlers are tried in order, so
  // PlatformException takes just what the ones above it left.
  try {
    throw;
  } catch (const DispatchException& e) {
    return e.Info();
  } catch (const OleException& e) {
    return StatusInfo(e.Status(), e.what());
  } catch (const win::MemoryException& e) {
    return StatusInfo(E_OUTOFMEMORY, e.what());
  } catch (const std::bad_alloc&) {
    return StatusInfo(E_OUTOFMEMORY, win::MemoryException().what());
  } catch (const win::PlatformException& e) {
    return StatusInfo(E_FAIL, e.what());
  }
}

}  // namespace

DispatchObject::~DispatchObject() = default;

// The first object runs list, which is expected to fill that object's members_, and the result
// moves to shared; later objects skip both steps and just point there, so shared must outlive
// them. If list throws, call_once leaves the flag unset and the next object tries again.
void DispatchObject::ShareMembers(SharedMembers& shared, const std::function<void()>& list) {
  std::call_once(shared.listed_, [&] {
    list();
    shared.members_ = std::move(members_);
    members_.clear();
  });
  shared_ = &shared.members_;
}

HRESULT DispatchObject::GetIDsOfNames(std::string_view name, DISPID& dispid) {
  for (const Member& member : Members()) {
    if (win::SameName(member.name, name)) {
      dispid = member.dispid;
      return S_OK;
    }
  }
  dispid = DISPID_UNKNOWN;
  return DISP_E_UNKNOWNNAME;
}

const std::string* DispatchObject::MemberName(DISPID dispid) const {
  for (const Member& member : Members())
    if (member.dispid == dispid) return &member.name;
  return nullptr;
}

// Changes members_ only, so it has an effect only before ShareMembers moves the list away.
void DispatchObject::SetOptional(DISPID dispid, std::uint32_t count) {
  for (Member& member : members_)
    if (member.dispid == dispid) member.optional = count;
}

std::uint32_t DispatchObject::OptionalArguments(DISPID dispid) const {
  for (const Member& member : Members())
    if (member.dispid == dispid && member.optional != 0) return member.optional;
  return 0;
}

HRESULT DispatchObject::Invoke(DISPID dispid, std::uint16_t flags, std::span<const Variant> args,
                               Variant* result, ExcepInfo* excep_info, std::uint32_t* arg_err) {
  const Member* member = Find(dispid, flags);
  if (!member) return DISP_E_MEMBERNOTFOUND;
  // Optional parameters count as well: with three parameters, one of them optional, two arguments
  // give DISP_E_BADPARAMCOUNT.
  if (args.size() != member->params.size()) return DISP_E_BADPARAMCOUNT;
  std::vector<Variant> converted;
  std::vector<const Variant*> coerced;
  if (const HRESULT hr = CoerceArguments(*member, args, converted, coerced, arg_err); FAILED(hr)) {
    return hr;
  }
  return CallMember(*member, coerced, result, excep_info);
}

void DispatchObject::Add(std::string name, DISPID dispid, Kind kind,
                         std::span<const VARTYPE> params, Call call) {
  members_.push_back({std::move(name), dispid, kind, params, std::move(call), 0});
}

// A put flag wins over the others: DISPATCH_PROPERTYPUT with DISPATCH_PROPERTYGET matches only a
// put. DISPATCH_METHOD with DISPATCH_PROPERTYGET matches either a method or a get.
bool DispatchObject::Answers(Kind kind, std::uint16_t flags) {
  if ((flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0) {
    return kind == Kind::PropertyPut;
  }
  return (kind == Kind::Method && (flags & DISPATCH_METHOD) != 0) ||
         (kind == Kind::PropertyGet && (flags & DISPATCH_PROPERTYGET) != 0);
}

const DispatchObject::Member* DispatchObject::Find(DISPID dispid, std::uint16_t flags) const {
  for (const Member& member : Members()) {
    if (member.dispid == dispid && Answers(member.kind, flags)) {
      return &member;
    }
  }
  return nullptr;
}

HRESULT DispatchObject::CoerceArguments(const Member& member, std::span<const Variant> args,
                                        std::vector<Variant>& converted,
                                        std::vector<const Variant*>& coerced,
                                        std::uint32_t* arg_err) {
  // Sized once: coerced points into converted.
  converted.resize(args.size());
  coerced.resize(args.size());
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (FAILED(CoerceArgument(member.params[i], args[i], converted[i], coerced[i]))) {
      if (arg_err) *arg_err = static_cast<std::uint32_t>(i);
      return DISP_E_TYPEMISMATCH;
    }
  }
  return S_OK;
}

HRESULT DispatchObject::CallMember(const Member& member, std::span<const Variant* const> args,
                                   Variant* result, ExcepInfo* excep_info) {
  // Held locally so that result changes only on success, even if the member had filled it before
  // failing.
  Variant value;
  HRESULT hr = S_OK;
  try {
    hr = member.call(*this, args, value);
  } catch (const std::exception&) {
    // An exception that InfoOfCurrentException has no handler for leaves from here to the caller
    // of Invoke.
    ExcepInfo info = InfoOfCurrentException();
    if (excep_info) *excep_info = std::move(info);
    return DISP_E_EXCEPTION;
  }
  if (SUCCEEDED(hr) && result) *result = std::move(value);
  return hr;
}

}  // namespace ole
