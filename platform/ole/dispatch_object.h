// The server side of automation: an object whose members are listed once, in its constructor, as
// a table of typed handlers. Invoke finds the member, checks the flags and the argument count,
// coerces each argument to its declared type, calls the handler and converts its result:
//
//   Server::Server() {
//     Method("Connect", 1, Returns<VT_I4>, Params<VT_BSTR, VT_BSTR>, &Server::Connect);
//     Method("Names", 2, Returns<VT_I4>, Params<VT_BYREF | VT_ARRAY | VT_BSTR>, &Server::Names);
//     Property("Visible", 3, OfType<VT_BOOL>, &Server::Visible, &Server::SetVisible);
//     Property("Count", 4, OfType<VT_I4>, &Server::Count);  // read-only
//   }
//
// Handlers are member functions of the derived class or any callable; ole/member_binding.h says
// which C++ type stands for which declared type. Arguments:
// - in call order, exactly as many as declared (else DISP_E_BADPARAMCOUNT), the new value of a
//   property put last;
// - VT_VARIANT parameters take any argument as it is, a missing one included;
// - a by-reference parameter takes only a by-reference argument of the very same type;
// - other arguments are coerced (ole/coercion.h).
// A failed coercion or by-reference check answers DISP_E_TYPEMISMATCH with the argument's index.
// A handler reports its own error by throwing DispatchException; Invoke answers DISP_E_EXCEPTION
// with the exception information. Other platform exceptions (OleException, out of memory) also
// answer DISP_E_EXCEPTION, with their status as the scode.
#pragma once

#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ole/dispatch.h"
#include "ole/member_binding.h"
#include "ole/variant.h"

namespace ole {

class DispatchObject : public Dispatch {
public:
  HRESULT GetIDsOfNames(std::string_view name, DISPID& dispid) override;
  // A method answers DISPATCH_METHOD, a property get DISPATCH_PROPERTYGET (both may be set, as
  // scripting callers do), a property put DISPATCH_PROPERTYPUT or DISPATCH_PROPERTYPUTREF.
  HRESULT Invoke(DISPID dispid, std::uint16_t flags, std::span<const Variant> args,
                 Variant* result, ExcepInfo* excep_info, std::uint32_t* arg_err) override;

private:
  enum class Kind { Method, PropertyGet, PropertyPut };
  // Runs the handler on arguments already coerced to the declared types. The object is passed,
  // not captured: a handler that is a member function then fits in the function's own storage,
  // and a table of members can serve every object of a kind.
  using Call = std::function<HRESULT(DispatchObject& self, std::span<const Variant* const> args,
                                     Variant& result)>;

  struct Member {
    std::string name;
    DISPID dispid;
    Kind kind;
    std::span<const VARTYPE> params;  // ParamList's, for the life of the program
    Call call;
    std::uint32_t optional = 0;  // see SetOptional
  };

protected:
  DispatchObject() = default;
  ~DispatchObject() override;

  // The members of every object of one kind, listed by the first of them: an object made by the
  // thousand (a spreadsheet range) listed its whole table each time. Shared members' handlers
  // must not capture their object: they are member functions or OnSelf handlers.
  class SharedMembers {
    friend class DispatchObject;
    std::once_flag listed_;
    std::vector<Member> members_;
  };
  // Runs `list` (which adds members as a constructor does) for the first object that shares
  // `shared`, and gives every object that shares it the members listed then.
  void ShareMembers(SharedMembers& shared, const std::function<void()>& list);

  // The name of the member with this DISPID; null when the object has none.
  const std::string* MemberName(DISPID dispid) const;
  // Marks the members with this DISPID as taking `count` arguments of which the last ones may be
  // left out; OptionalArguments answers the count, 0 for none.
  void SetOptional(DISPID dispid, std::uint32_t count);
  std::uint32_t OptionalArguments(DISPID dispid) const;

  template <VARTYPE result, VARTYPE... params, class Handler>
  void Method(std::string name, DISPID dispid, ReturnsTag<result>, ParamsTag<params...>,
              Handler handler) {
    Add(std::move(name), dispid, Kind::Method, ParamList<params...>(),
        Bind<result, params...>(std::move(handler)));
  }

  // A read-only property.
  template <VARTYPE type, class Getter>
  void Property(std::string name, DISPID dispid, OfTypeTag<type>, Getter getter) {
    Add(std::move(name), dispid, Kind::PropertyGet, ParamList<>(), Bind<type>(std::move(getter)));
  }

  template <VARTYPE type, class Getter, class Setter>
  void Property(std::string name, DISPID dispid, OfTypeTag<type> of_type, Getter getter,
                Setter setter) {
    Property(name, dispid, of_type, std::move(getter));
    Add(std::move(name), dispid, Kind::PropertyPut, ParamList<type>(),
        Bind<VT_EMPTY, type>(std::move(setter)));
  }

  // Calls a handler as a member's call does: a member function or an OnSelf handler on `self`.
  template <class Handler, class... Args>
  static decltype(auto) RunHandler(DispatchObject& self, Handler& handler, Args&&... args);

private:
  template <VARTYPE result, VARTYPE... params, class Handler>
  Call Bind(Handler handler);

  // The declared parameter types of a member, kept once per list for the whole program.
  template <VARTYPE... params>
  static std::span<const VARTYPE> ParamList() {
    static constexpr VARTYPE list[] = {params..., VT_EMPTY};
    return {list, sizeof...(params)};
  }
  const std::vector<Member>& Members() const { return shared_ ? *shared_ : members_; }
  void Add(std::string name, DISPID dispid, Kind kind, std::span<const VARTYPE> params, Call call);
  static bool Answers(Kind kind, std::uint16_t flags);
  const Member* Find(DISPID dispid, std::uint16_t flags) const;
  // Points each argument at the caller's variant when it has the declared type already, else at
  // its conversion in converted.
  static HRESULT CoerceArguments(const Member& member, std::span<const Variant> args,
                                 std::vector<Variant>& converted,
                                 std::vector<const Variant*>& coerced, std::uint32_t* arg_err);
  HRESULT CallMember(const Member& member, std::span<const Variant* const> args, Variant* result,
                     ExcepInfo* excep_info);

  std::vector<Member> members_;                  // the object's own
  const std::vector<Member>* shared_ = nullptr;  // or its kind's
};

template <class Handler, class... Args>
decltype(auto) DispatchObject::RunHandler(DispatchObject& self, Handler& handler, Args&&... args) {
  using Owner = typename binding::OwnerOf<Handler>::type;
  if constexpr (std::is_void_v<Owner>) {
    return std::invoke(handler, std::forward<Args>(args)...);
  } else {
    static_assert(std::is_base_of_v<DispatchObject, Owner>,
                  "a member function handler belongs to the object's own class");
    return std::invoke(handler, static_cast<Owner&>(self), std::forward<Args>(args)...);
  }
}

template <VARTYPE result, VARTYPE... params, class Handler>
DispatchObject::Call DispatchObject::Bind(Handler handler) {
  static_assert((binding::IsParamType<params>() && ...), "unsupported parameter type");
  static_assert(result == VT_EMPTY || binding::IsValueType<result>(), "unsupported result type");
  return [handler = std::move(handler)](DispatchObject& self, std::span<const Variant* const> args,
                                        Variant& value) mutable -> HRESULT {
    auto run = [&]<std::size_t... i>(std::index_sequence<i...>) -> decltype(auto) {
      return RunHandler(self, handler, binding::HandlerArgument<params>(*args[i])...);
    };
    constexpr auto each_param = std::make_index_sequence<sizeof...(params)>{};
    using Returned = decltype(run(each_param));
    if constexpr (result == VT_EMPTY) {
      static_assert(std::is_void_v<Returned>, "a handler without result type returns nothing");
      run(each_param);
      value = Variant();
      return S_OK;
    } else {
      static_assert(std::is_convertible_v<Returned, binding::ResultType<result>>,
                    "the handler's result does not convert to the declared result type");
      return binding::StoreResult<result>(run(each_param), value);
    }
  };
}

}  // namespace ole
