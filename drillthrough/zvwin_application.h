// The desktop client's automation, as drill-through and the server use it: open a report, filter
// it to a cell's categories through its dimension line, set its measure, show it.
//
// Filter text: lines separated by LF, each a dimension name and one or more categories separated
// by TAB; empty lines and fields are ignored, and a category ending in a point loses that point.
#pragma once

#include <memory>
#include <string>

#include "drillthrough/dispatch_client.h"

class CZVWinApplication : public CDispatchClient {
public:
  class CZVWinReports;
  class CZVWinReport;
  class CZVWinDimensionLine;
  class CZVWinDimension;

  CZVWinApplication() = default;
  CZVWinApplication(ole::DispatchPtr dispatch, bool auto_release);
  // Copies share the application object and its looked-up IDs.
  CZVWinApplication(const CZVWinApplication& other);
  CZVWinApplication& operator=(const CZVWinApplication& other);
  ~CZVWinApplication() override;

  // Creates the application from the class of "Zorvane.Application"; 0 when it is not
  // registered or cannot be made.
  int CreateDispatch();
  void Activate();
  // The report collection; null without an application or when none came back.
  std::unique_ptr<CZVWinReports> GetReports();
  // Opens the report, applies the filter and the measure and shows it; false when no report
  // opened. Automation errors other than the application's own during "Open", "Item" and
  // "Change" pass to the caller.
  bool OpenAndFilterReport(const std::string& report, const std::string& filter,
                           const std::string& measure);

private:
  ole::DISPID reports_ = kUnknownId;
  ole::DISPID activate_ = kUnknownId;
};

class CZVWinApplication::CZVWinReports : public CDispatchClient {
public:
  using CDispatchClient::CDispatchClient;
  std::unique_ptr<CZVWinReport> Open(const std::string& file);

private:
  ole::DISPID open_ = kUnknownId;
};

class CZVWinApplication::CZVWinReport : public CDispatchClient {
public:
  using CDispatchClient::CDispatchClient;
  bool Visible(std::int16_t flag);
  std::unique_ptr<CZVWinDimensionLine> DimensionLine();

private:
  ole::DISPID visible_ = kUnknownId;
  ole::DISPID dimension_line_ = kUnknownId;
};

class CZVWinApplication::CZVWinDimensionLine : public CDispatchClient {
public:
  using CDispatchClient::CDispatchClient;
  std::unique_ptr<CZVWinDimension> Item(const std::string& name);

private:
  ole::DISPID item_ = kUnknownId;
};

class CZVWinApplication::CZVWinDimension : public CDispatchClient {
public:
  using CDispatchClient::CDispatchClient;
  void ChangeToTop();
  void Change(const std::string& category);

private:
  ole::DISPID change_to_top_ = kUnknownId;
  ole::DISPID change_ = kUnknownId;
};
