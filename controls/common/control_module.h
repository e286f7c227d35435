// The frame every control module shares: its class factories (the control's and its property
// page's, both made by class identifier in the process), self-registration under
// HKEY_CLASSES_ROOT and the type library's registration. A module is one static object:
//
//   const ControlModule kTreeModule(kTreeTraits, kTreeStrings, [] { return MakeTree(); },
//                                   [] { return MakeTreePage(); });
//
// Its messages (strings 1, 2 and the two registry errors) come from the module's own string
// table, which DllRegisterServer switches to; its page is made with the module current, so the
// page's template and caption are the module's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ole/class_registry.h"
#include "ole/guid.h"
#include "win/module_state.h"

struct ControlModuleTraits {
  const char* module_file;   // "ZVTree.ocx"
  const char* clsid_second;  // groups of the control's class id that tell controls apart
  const char* clsid_third;
  const char* versioned_prog_id;
  const char* prog_id;  // version-independent
  const char* libid;
  const char* library_help;  // the type library's help string
  const char* page_clsid;
  const char* page_prog_id;  // the page factory's; the page's registration writes no ProgID key
  std::uint32_t misc_status;
  std::uint32_t connect_failed;  // string ids of the registry errors
  std::uint32_t create_failed;
  bool stops_when_class_fails;  // the navigator's registration stops at a failed class
  std::string_view (*resources)();  // the module's resource text: the page's template
};

inline constexpr std::uint32_t IDS_TYPE_NAME = 1;
inline constexpr std::uint32_t IDS_PAGE_NAME = 2;

class ControlModule {
public:
  ControlModule(const ControlModuleTraits& traits, const win::ModuleState& strings,
                ole::ClassFactory make_control, ole::ClassFactory make_page);
  ~ControlModule();
  ControlModule(const ControlModule&) = delete;
  ControlModule& operator=(const ControlModule&) = delete;

  const ole::CLSID& Clsid() const { return clsid_; }
  const ole::CLSID& PageClsid() const { return page_clsid_; }
  const char* PageProgId() const { return traits_.page_prog_id; }

  // S_OK, SELFREG_E_TYPELIB when the type library could not be registered (nothing else is
  // tried), SELFREG_E_CLASS when a factory's registration failed.
  ole::HRESULT DllRegisterServer() const;
  ole::HRESULT DllUnregisterServer() const;

  // The control factory's registration (true) or unregistration (false).
  bool UpdateRegistry(bool register_class) const;
  bool UpdatePageRegistry(bool register_page) const;

private:
  bool RegisterControl() const;
  bool UnregisterControl() const;

  const ControlModuleTraits& traits_;
  const win::ModuleState& strings_;
  ole::CLSID clsid_;
  ole::CLSID page_clsid_;
  std::uint32_t cookie_ = 0;
  std::uint32_t page_cookie_ = 0;
};

inline constexpr ole::HRESULT SELFREG_E_TYPELIB = static_cast<ole::HRESULT>(0x80040200);
inline constexpr ole::HRESULT SELFREG_E_CLASS = static_cast<ole::HRESULT>(0x80040201);
