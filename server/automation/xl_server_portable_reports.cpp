// Portable reports opened through Open: a report file, of this server or of the desktop product,
// is converted by the outside report converter and rebuilt on a new worksheet against its cube.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "outside/report_converter.h"
#include "server/automation/xl_server.h"
#include "server/excel/workbook_cube.h"
#include "win/home.h"
#include "win/temp_file.h"
#include "win/wait_cursor.h"
#include "xmltr/translator/xml_translator.h"
#include "xmltr/xml/xml_element.h"

using namespace ole;

namespace {

constexpr std::uint16_t kStatusNotBuilt = 3;

// The converter's target: a new file of the user's own in the home folder, which nobody else can
// reach, deleted whatever becomes of the conversion.
class ConversionTarget {
public:
  ConversionTarget() {
    const std::string home = win::HomeFolder();
    if (!home.empty()) path_ = win::CreateTempFile(home + "/", "ZVXLTmpXMLReport");
  }
  ~ConversionTarget() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  ConversionTarget(const ConversionTarget&) = delete;
  ConversionTarget& operator=(const ConversionTarget&) = delete;

  const std::string& Path() const { return path_; }

  // The converted text, when the file is still a regular, non-empty file of the user.
  bool Read(std::string& text) const {
    win::UniqueFd file;
    struct stat status {};
    return XLServer::OpenReportFile(file, path_) && ::fstat(file.get(), &status) == 0 &&
           status.st_uid == ::geteuid() && status.st_size > 0 &&
           win::ReadWholeFile(file.get(), kMaxXMLTextLength, text) == win::ERROR_SUCCESS;
  }

private:
  std::string path_;
};

}  // namespace

bool XLServer::OpenReportFile(win::UniqueFd& file, const std::string& path) {
  return win::OpenRegularFile(path, file) == win::ERROR_SUCCESS;
}

std::uint32_t XLServer::ReadReportFile(const std::string& path, std::string& text) {
  win::UniqueFd file;
  const std::uint32_t status = win::OpenRegularFile(path, file);
  return status != win::ERROR_SUCCESS ? status
                                      : win::ReadWholeFile(file.get(), kMaxXMLTextLength, text);
}

std::string XLServer::GetReportCubeLocation(const std::string& path, const DispatchPtr& workbook) {
  std::string text;
  if (ReadReportFile(path, text) != win::ERROR_SUCCESS) return path;
  XMLTranslator translator;
  CMetaNode* document = translator.ReadXML(text);
  if (!document) return {};
  const CWorkbookCube* cube = FindReportCube(document, workbook, {});
  return cube ? cube->GetTitle() : std::string();
}

std::uint16_t XLServer::ConvertPortableReport(const std::string& path, const DispatchPtr& workbook,
                                              bool report) {
  win::WaitCursor wait;
  if (report) {
    std::string unused;
    bool flag = report;
    if (const std::uint16_t status = ShowOpenDialog(unused, true, flag)) return status;
  }
  if (path.empty()) return kStatusNotBuilt;
  const ConversionTarget target;
  if (target.Path().empty()) return 0;
  const std::string cube_location = GetReportCubeLocation(path, workbook);
  if (cube_location.empty()) return kStatusNotBuilt;
  BStr location(cube_location);
  const Handle handle = Open(location, workbook, 0);
  const auto found = std::ranges::find(cubes_, handle, &CWorkbookCube::GetHandle);
  if (handle == kNoHandle || found == cubes_.end() || !(*found)->IsOpen()) return 0;
  outside::CReportConverter converter;
  converter.m_strSourceFile = path;
  converter.m_strTargetFile = target.Path();
  converter.m_strCubeLocation = cube_location;
  converter.m_nMode = 1;
  converter.m_nConnection = (*found)->GetConnection();
  if (converter.ConvertReport() == outside::CReportConverter::kAuthorisationFailed)
    return kStatusNotBuilt;
  // A conversion that left nothing usable behind rebuilds the report file as it stands.
  std::string text;
  if (!target.Read(text) && ReadReportFile(path, text) != win::ERROR_SUCCESS)
    return kStatusNotBuilt;
  xml_buffer_ = std::move(text);
  ExecuteXMLText(workbook, Variant(), cube_location);
  return 0;
}
