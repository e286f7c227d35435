// The publishing utility "ZVCUtil": publishes a report of a remote cube to the portal. It shows
// its own dialog, where a person names the news item and sets the deployment switches, asks its
// caller back for the report document and stores that document in the portal. The portal here is
// a folder under the home folder: "portal/<server>/<cube>/<news item>.xml". Every call is
// recorded (publishing_utility_testing.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win/types.h"

namespace outside {

// The deployment record the utility fills as the person answers; the caller's own record is
// copied into it and back.
struct ZVCDeployment {
  std::uint32_t has_filters = 0;
  std::uint32_t currency = 0;
  std::uint32_t long_short_names = 0;
  std::uint32_t suppression = 0;
  std::uint32_t swap_row_column = 0;
  std::vector<std::string> filters;
  friend bool operator==(const ZVCDeployment&, const ZVCDeployment&) = default;
};

// Asked for the report document to publish, with the deployment record the person filled (or
// null); true when `report` holds it.
using ZVCPublishCallback = bool (*)(void* context, std::string& report,
                                    const ZVCDeployment* deployment);

// 1 when a document was published; 0 when the person cancelled, the caller gave no document or
// the portal could not store it (the person was told why).
std::int32_t zvPublishToMarqen(win::HWND parent, const std::string& cube, const std::string& server,
                               ZVCPublishCallback callback, void* context,
                               const std::vector<std::string>& dimension_codes,
                               const std::vector<std::string>& dimension_titles,
                               ZVCDeployment* deployment, std::int32_t* currency_mode,
                               std::int32_t flag, std::string* news_item);

// The documents in the portal, as "<server>/<cube>/<news item>.xml" below the portal folder,
// sorted; the names as the file system holds them (UTF-8).
std::vector<std::string> ListPortal();
// The portal folder: "portal" in the home folder.
std::string PortalFolder();

}  // namespace outside
