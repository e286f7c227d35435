#include "server/automation/zvxlsrv_app.h"

CZVXLSrvApp& ServerApp() {
  static CZVXLSrvApp app;
  return app;
}
