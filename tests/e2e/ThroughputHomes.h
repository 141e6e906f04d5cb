// Homes for the scripted runs of the throughput programs: a network imported, assigned and
// run through the analytical message model, and the keys of the propagation screens.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "RunQelt.h"

namespace qelt::e2e {

// Enter at the four values and the end of the path-loss screen, and at the three values and
// the end of the reception screen.
inline constexpr const char* propagationDefaultKeys = "\n\n\n\n\n\n\n\n\n";

// A home with `network` imported ("sample", or a shared network copied in), assigned with the
// defaults and with "tijdflow.sec" written by msganal with the defaults. Empty when the shared
// network is absent.
inline std::filesystem::path pipelineHome(const std::string& name, const std::string& network) {
  namespace fs = std::filesystem;
  const fs::path home = homeWithNetwork(name, network);
  if (home.empty()) return {};
  RunResult result = runScript(home, "mainmenu", std::string(importSampleKeys) + "q\n");
  EXPECT_EQ(result.status, 0) << result.err;
  // The assignment: option 2, Enter at every prompt; the extra Enters end the suite at the
  // main menu.
  result = runScript(home, "mainmenu", "\n2\n" + std::string(40, '\n'));
  EXPECT_EQ(result.status, 0) << result.err;
  // msganal with the defaults; it ends in msgmenu, which waits for its option.
  result = runScript(home, "msganal", "\n\n\n\n");
  EXPECT_TRUE(fs::exists(home / network / "tijdflow.sec")) << result.err;
  return home;
}

// The number of section links: the first value of "tijdflow.sec".
inline int sectionLinkCount(const std::filesystem::path& work) {
  return std::stoi(readFile(work / "tijdflow.sec"));
}

}  // namespace qelt::e2e
