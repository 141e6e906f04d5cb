// The shared research networks as the tests and benchmarks find them (QELT_SHARED_DATA, a cache
// variable of the build), and a home with one of them waiting for import. A test without the
// network skips with the path it looked for.
#pragma once

#include <filesystem>
#include <string>

#include "support/TestDirectory.h"

namespace qelt::test {

inline std::filesystem::path sharedDataDir() {
  return QELT_SHARED_DATA;
}
// The converted networks: a .net and a .hbt file each.
inline std::filesystem::path sharedNetworksDir() {
  return sharedDataDir() / "networks";
}
// The networks as published in TNTP form, a folder each.
inline std::filesystem::path sharedTntpDir() {
  return sharedDataDir() / "tntp";
}

inline std::filesystem::path sharedNetworkFile(const std::string& network,
                                               const std::string& extension) {
  return sharedNetworksDir() / (network + extension);
}

// True when the shared data holds the .net and .hbt files of `network`.
inline bool hasSharedNetwork(const std::string& network) {
  return std::filesystem::exists(sharedNetworkFile(network, ".net")) &&
         std::filesystem::exists(sharedNetworkFile(network, ".hbt"));
}

// What a test or benchmark without `path` says as it skips.
inline std::string absentSharedData(const std::filesystem::path& path) {
  return "no " + path.string() + " (the shared data folder, QELT_SHARED_DATA)";
}
inline std::string absentSharedNetwork(const std::string& network) {
  return absentSharedData(sharedNetworkFile(network, ".net"));
}

// Makes `network` the only import candidate of a home `qelt init` made: its .net and .hbt
// copied into the import directory and listed alone in "filebib".
inline void addSharedNetwork(const std::filesystem::path& home, const std::string& network) {
  const std::filesystem::path importFiles = home / "import" / "file";
  for (const char* extension : {".net", ".hbt"})
    std::filesystem::copy_file(sharedNetworkFile(network, extension),
                               importFiles / (network + extension),
                               std::filesystem::copy_options::overwrite_existing);
  std::string listed = network;
  listed.resize(8, ' ');
  writeFile(home / "filebib", listed + " NET\r\n");
}

}  // namespace qelt::test
