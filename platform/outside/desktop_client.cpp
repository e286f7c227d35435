/*
 * Answers automation calls in the role of a report application, working from a script, and logs
 * what it is asked. InstallDesktopClient writes the registry entries and registers a factory for
 * Application, from which a caller gets Reports, then a Report, its DimensionLine and a Dimension.
 * Each of these objects shares ownership of one record, so their log entries stand in one list in
 * call order. A call is logged before the script is consulted, so one that ends in an application
 * error is in the list too.
 */
#include "outside/desktop_client.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>

#include "ole/class_registry.h"
#include "ole/dispatch_object.h"
#include "ole/ole_exception.h"
#include "win/code_page.h"
#include "win/registry.h"

namespace outside {
namespace {

using ole::VT_BOOL, ole::VT_DISPATCH, ole::VT_EMPTY, ole::VT_VARIANT;
using Record = std::shared_ptr<DesktopClientRecord>;
// A report's dimension names; none known means every name is one.
using Dimensions = std::optional<std::vector<std::string>>;

// An error the application raises.
[[noreturn]] void Raise(const std::string& what) { throw ole::DispatchException(1, what); }

// Empty for anything but a plain string. A by-reference string counts as something else, because
// its type includes VT_BYREF.
std::string TextOf(const ole::Variant& value) {
  return value.Vt() == ole::VT_BSTR ? value.AsBStr().Text() : std::string();
}

// Holds no selection of its own: a change of category shows only in the record. The handlers
// capture this, so they are usable only while the object lives.
class Dimension : public ole::DispatchObject {
public:
  Dimension(Record record, std::string name) : record_(std::move(record)), name_(std::move(name)) {
    Method("ChangeToTop", 1, ole::Returns<VT_EMPTY>, ole::Params<>,
           [this] { record_->calls.push_back("ChangeToTop " + name_); });
    Method("Change", 2, ole::Returns<VT_EMPTY>, ole::Params<VT_VARIANT>,
           [this](const ole::Variant& category) {
             const std::string text = TextOf(category);
             record_->calls.push_back("Change " + name_ + " " + text);
             // The text must equal a refused category exactly, case included.
             if (record_->refused_categories.count(text)) Raise("No such category: " + text);
           });
  }

private:
  Record record_;
  std::string name_;
};

// Hands out a new Dimension for each Item call, so asking twice for one name gives two objects
// that write to the same record.
class DimensionLine : public ole::DispatchObject {
public:
  DimensionLine(Record record, Dimensions names)
      : record_(std::move(record)), names_(std::move(names)) {
    Method("Item", 1, ole::Returns<VT_DISPATCH>, ole::Params<VT_VARIANT>,
           [this](const ole::Variant& name) {
             const std::string text = TextOf(name);
             record_->calls.push_back("Item " + text);
             // Without a list every name is accepted; with one, the name must match an entry
             // exactly, case included.
             if (names_ && std::find(names_->begin(), names_->end(), text) == names_->end())
               Raise("No such dimension: " + text);
             return ole::DispatchPtr(ole::MakeRef<Dimension>(record_, text));
           });
  }

private:
  Record record_;
  Dimensions names_;
};

class Report : public ole::DispatchObject {
public:
  Report(Record record, Dimensions dimensions)
      : record_(std::move(record)), dimensions_(std::move(dimensions)) {
    Method("Visible", 1, ole::Returns<VT_BOOL>, ole::Params<VT_VARIANT>,
           [this](const ole::Variant& flag) {
             // AsI2 throws a type mismatch for anything but an I2, a BOOL included, and does so
             // before the entry is added.
             record_->calls.push_back("Visible " + std::to_string(flag.AsI2()));
             return true;
           });
    Method("DimensionLine", 2, ole::Returns<VT_DISPATCH>, ole::Params<>, [this] {
      record_->calls.push_back("DimensionLine");
      // An empty list and no list differ: the empty one gives a null reference, while no list
      // gives a line that accepts every name.
      if (dimensions_ && dimensions_->empty()) return ole::DispatchPtr();
      return ole::DispatchPtr(ole::MakeRef<DimensionLine>(record_, dimensions_));
    });
  }

private:
  Record record_;
  Dimensions dimensions_;
};

// The path is converted to UTF-8 for stat. A folder, or a name that stat cannot resolve, counts as
// no file.
bool IsFileOnDisk(const std::string& file) {
  struct stat info {};
  return ::stat(win::Windows1252ToUtf8(file).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

class Reports : public ole::DispatchObject {
public:
  explicit Reports(Record record) : record_(std::move(record)) {
    Method("Open", 1, ole::Returns<VT_DISPATCH>, ole::Params<ole::VT_BSTR>,
           [this](const ole::BStr& file) {
             record_->calls.push_back("Open " + file.Text());
             // The scripted reports come first, looked up by the exact file text, so a scripted
             // name opens even when no such file is on disk.
             const auto report = record_->reports.find(file.Text());
             if (report != record_->reports.end())
               return ole::DispatchPtr(ole::MakeRef<Report>(record_, report->second));
             if (!record_->opens_files_on_disk || !IsFileOnDisk(file.Text()))
               Raise("Cannot open " + file.Text());
             // std::nullopt means that no dimension names are known, so the report's line takes
             // any.
             return ole::DispatchPtr(ole::MakeRef<Report>(record_, std::nullopt));
           });
  }

private:
  Record record_;
};

// Activate is logged, but fetching Reports is not.
class Application : public ole::DispatchObject {
public:
  explicit Application(Record record) : record_(std::move(record)) {
    Method("Reports", 1, ole::Returns<VT_DISPATCH>, ole::Params<>,
           [this] { return ole::DispatchPtr(ole::MakeRef<Reports>(record_)); });
    Method("Activate", 2, ole::Returns<VT_EMPTY>, ole::Params<>,
           [this] { record_->calls.push_back("Activate"); });
  }

private:
  Record record_;
};

}  // namespace

ole::HRESULT InstallDesktopClient(const DesktopClientSetup& setup,
                                  std::shared_ptr<DesktopClientRecord> record,
                                  std::uint32_t& cookie) {
  const std::string clsid = kDesktopClientClsid.ToString();
  const std::string classes = "SOFTWARE\\Classes\\";
  // The entries form a chain: the extension leads to the report class, its CurVer to the current
  // class, that one's CLSID to the class ID, and LocalServer32 below it to the program.
  win::WriteRegistryText(win::HKEY_CLASSES_ROOT, ".ZVR", "", setup.report_class);
  win::WriteRegistryText(win::HKEY_CLASSES_ROOT, "Zorvane.Application\\CLSID", "", clsid);
  win::WriteRegistryText(win::HKEY_LOCAL_MACHINE, classes + setup.report_class + "\\CurVer", "",
                         setup.current_class);
  win::WriteRegistryText(win::HKEY_LOCAL_MACHINE, classes + setup.current_class + "\\CLSID", "",
                         clsid);
  win::WriteRegistryText(win::HKEY_LOCAL_MACHINE, classes + "CLSID\\" + clsid + "\\LocalServer32",
                         "", setup.program);
  // The factory holds its own share of the record, which therefore lives at least as long as the
  // factory. Each Application it makes is new but logs to that same record.
  return ole::CoRegisterClassObject(
      kDesktopClientClsid, [record] { return ole::DispatchPtr(ole::MakeRef<Application>(record)); },
      ole::ClassUse::MultipleUse, cookie);
}

}  // namespace outside
