// What the publishing utility was asked. Tests only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "outside/publishing_utility.h"

namespace outside::testing {

struct PublishCall {
  win::HWND parent = win::kNoWindow;
  std::string cube;
  std::string server;
  std::vector<std::string> dimension_codes;
  std::vector<std::string> dimension_titles;
  ZVCDeployment deployment;  // as given
  std::int32_t currency_mode = 0;
  std::int32_t flag = 0;
  std::string news_item;  // as given
  // "cancelled", "no document", "refused" (a name the portal cannot store) or "published <path>"
  // with the path below the portal folder.
  std::string outcome;
};

// The calls since the last clear, oldest first.
const std::vector<PublishCall>& PublishCalls();
void ClearPublishCalls();

}  // namespace outside::testing
