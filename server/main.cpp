// The server program. Automation clients of this platform create the server's objects through
// the class registry in their own process, so a server started to serve them has no messages to
// wait for: it registers its class factories and ends.
#include <string>
#include <vector>

#include "server/automation/zvxlsrv_app.h"

int main(int argc, char** argv) {
  const std::vector<std::string> params(argv + 1, argv + argc);
  CZVXLSrvApp& app = ServerApp();
  app.InitInstance(params);
  return app.ExitInstance();
}
