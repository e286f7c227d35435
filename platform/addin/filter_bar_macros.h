// The add-in's macros behind the filter bar, as its macro workbook holds them: the controls the
// server puts on the bar name them as their actions. "LoadPopup" fills a popup as it opens
// (XLServer.LoadPopup with the control's parameter, the sheet handle); "ModifyQC" puts a chosen
// entry's category into the sheet's context (XLServer.SetQueryContext with the parameter and the
// entry's tag, the node id).
#pragma once

namespace excel {
class Application;
}

namespace addin {

class XLServerDriver;

// The server must outlive the spreadsheet's use of the macros.
void RegisterFilterBarMacros(excel::Application& spreadsheet, XLServerDriver& server);

}  // namespace addin
