// An automation object with no members that counts its destructions, for tests of who holds a
// reference.
#pragma once

#include "ole/dispatch.h"

namespace ole_test {

class CountedObject : public ole::Dispatch {
public:
  explicit CountedObject(int& destroyed) : destroyed_(destroyed) {}
  ~CountedObject() override { ++destroyed_; }

  ole::HRESULT GetIDsOfNames(std::string_view, ole::DISPID& dispid) override {
    dispid = ole::DISPID_UNKNOWN;
    return ole::DISP_E_UNKNOWNNAME;
  }
  ole::HRESULT Invoke(ole::DISPID, std::uint16_t, std::span<const ole::Variant>, ole::Variant*,
                      ole::ExcepInfo*, std::uint32_t*) override {
    return ole::DISP_E_MEMBERNOTFOUND;
  }

private:
  int& destroyed_;
};

}  // namespace ole_test
