// The server's About box and the description of the product it shows.
#pragma once

#include <memory>
#include <string>

#include "server/automation/about_box.h"
#include "server/automation/product_info.h"

class CServerProductInfo : public CProductInfo {
public:
  void GetBuildDate(std::int32_t& year, std::int32_t& month, std::int32_t& day) override;
  void GetVersion(std::int32_t& major, std::int32_t& minor, std::int32_t& release,
                  std::int32_t& build) override;
  std::string GetProductName() override;
  std::string GetProductNameSuffix() override;
  std::string GetCopyrightNotice() override;
  std::string GetTrademarkNotice() override;
  std::string GetVersionSuffix() override;
  // "About Zorvane for Excel", made on the first call and kept.
  std::string GetAboutTitle() override;

private:
  std::string about_title_;
};

class CServerAboutBox : public CAboutBox {
public:
  CServerAboutBox(CSettings* settings, ui::CWnd* parent);

  ui::BOOL OnInitDialog() override;

protected:
  std::unique_ptr<CProductInfo> CreateProductInfo() override;
};
