// The general About box: a product's name, version, build date and notices beside its picture,
// with buttons for the system information program and the copyright help file. A subclass says
// which product it describes.
#pragma once

#include <memory>
#include <string>

#include "dialogs/help_dialog.h"
#include "server/automation/product_info.h"
#include "server/automation/transparent_bitmap.h"

class CAboutBox : public HelpDialog {
public:
  enum { IDD = 100 };
  enum {
    IDC_SYSTEM_INFO = 1054,
    IDC_COPYRIGHT = 1055,
    IDC_NAME = 1184,
    IDC_DATE = 1185,
    IDC_VERSION = 1186,
    IDC_COPYRIGHT_NOTICE = 1187,
    IDC_TRADEMARK_NOTICE = 1188,
    IDC_PICTURE = 1191,
    IDC_LEGAL_NOTICE = 1192,
  };

  CAboutBox(CSettings* settings, ui::CWnd* parent);
  ~CAboutBox() override;

  ui::BOOL OnInitDialog() override;

protected:
  // A new description of the product, owned by the box.
  virtual std::unique_ptr<CProductInfo> CreateProductInfo() = 0;

private:
  bool FindSystemInfoPath();
  void FillControls();
  void OnSystemInfo();
  void OnCopyright();

  std::unique_ptr<CTransparentBitmap> m_pBitmap;
  std::unique_ptr<CProductInfo> m_pProductInfo;
  std::string m_strSystemInfoPath;
};

// The version as the box shows it: "6.6 41", with the release letter "6.6a 41", and " - " and the
// suffix after it when there is one.
std::string VersionText(CProductInfo& info);
