// A host of the navigator control, as the server's navigator window is: a container that creates
// it by class id as child 1011, a sink that records every event and can answer it (writing the
// by-reference answers), and modal steps run inside the navigator dialog.
#pragma once

#include <deque>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "../control_container.h"
#include "navigator/navigator_ctrl.h"
#include "navigator/navigator_dispids.h"
#include "navigator/navigator_module.h"
#include "ui/modal_loop.h"
#include "win/modal_testing.h"
#include "win/registry_testing.h"

namespace navigator::testing {

using controls::testing::ContainerWindow;
using controls::testing::RecordingSink;

class HostSink : public RecordingSink {
public:
  using Answer = std::function<void(ole::DISPID, std::span<const ole::Variant>)>;

  ole::HRESULT Invoke(ole::DISPID dispid, std::uint16_t flags, std::span<const ole::Variant> args,
                      ole::Variant* result, ole::ExcepInfo* info, std::uint32_t* arg_err) override {
    if (answer) answer(dispid, args);
    return RecordingSink::Invoke(dispid, flags, args, result, info, arg_err);
  }

  // The events of one kind, in order.
  std::vector<Event> Of(ole::DISPID dispid) const {
    std::vector<Event> found;
    for (const Event& event : events)
      if (event.dispid == dispid) found.push_back(event);
    return found;
  }

  Answer answer;
};

inline void SetLong(const ole::Variant& by_reference, std::int32_t value) {
  *by_reference.Target<std::int32_t>() = value;
}

// Gives the innermost modal window one step at a time; with none left, the window is answered
// unattended.
class ModalSteps : public ui::InputSource {
public:
  using StepFunction = std::function<void(ui::HWND window)>;
  explicit ModalSteps(std::deque<StepFunction> steps) : steps_(std::move(steps)) {}
  bool Step(const ui::ModalRun& run) override {
    if (steps_.empty()) return false;
    const StepFunction step = std::move(steps_.front());
    steps_.pop_front();
    step(run.window);
    return true;
  }
  bool Done() const { return steps_.empty(); }

private:
  std::deque<StepFunction> steps_;
};

inline constexpr std::int32_t kHostId = 7;
inline constexpr std::int32_t kCubeRoot = 100;
inline constexpr std::int32_t kSubsetRoot = 200;

class NavigatorTest : public ::testing::Test {
protected:
  NavigatorTest() {
    win::testing::ResetRegistry();
    win::ClearAskedModals();
    ole::DispatchPtr object;
    ole::CreateControl(zvnavigator::Clsid(), container.m_hWnd, "Navigator", 1011, {}, object);
    nav = ole::QueryInterface<CZVNavigatorCtrl>(object);
    nav->Events().Advise(ole::DispatchPtr(sink));
    nav->Initialise(kHostId, kCubeRoot, kSubsetRoot, 0);
  }
  ~NavigatorTest() override { win::testing::ResetRegistry(); }

  // Runs the navigator with the steps given to its modal windows; answers how it ended.
  int Run(std::deque<ModalSteps::StepFunction> steps) {
    ModalSteps source(std::move(steps));
    ui::InputSourceScope scope(source);
    const int result = nav->DoModal();
    EXPECT_TRUE(source.Done());
    return result;
  }
  NavigatorDialog& Dialog() { return nav->Dialog(); }
  NavigatorFrame& Frame() { return nav->Dialog().Frame(); }

  ContainerWindow container;
  ole::Ref<HostSink> sink = ole::MakeRef<HostSink>();
  ole::Ref<CZVNavigatorCtrl> nav;
};

}  // namespace navigator::testing
