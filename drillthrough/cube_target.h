// A cube (drill-list type 3) or a linked partition (type 6): checked to be reachable, then shown
// in a worksheet that an earlier drill-through opened for the same cube and measure, or in a new
// one the server opens.
#pragma once

#include "drillthrough/drill_target.h"

class CCubeTarget : public CDrillTarget {
public:
  using CDrillTarget::CDrillTarget;

  void Execute(const std::uint32_t* cell_context, std::intptr_t workbook, int ask_user) override;
  int Validate(int ask_user, std::intptr_t workbook) override;

protected:
  // A remote cube's connection; else the file found.
  std::string ShownFile(std::intptr_t workbook) override;

private:
  // Whether the target's name is a remote connection string naming a server and a cube.
  bool NamesRemoteCube(std::string& server, std::string& cube) const;
};
