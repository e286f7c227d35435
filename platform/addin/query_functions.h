// The add-in's worksheet functions ZVQuery and ZVQueryLabel, which the server's query formulas
// call: each asks the report server for the cell's value or label (XLServer.ZVQ, ZVQLabel) and
// shows a failing status as the server's text for it (XLServer.ZVError, "n/a" and the like).
#pragma once

namespace excel {
class Application;
}

namespace addin {

class XLServerDriver;

// The server must outlive the spreadsheet's use of the functions.
void RegisterQueryFunctions(excel::Application& spreadsheet, XLServerDriver& server);

}  // namespace addin
