// TNTP network files: readTntpNetwork. Every link it returns joins two different nodes of the
// stated count, with capacity, length and time not negative.
#include "FuzzInput.h"
#include "network/TntpImport.h"

using namespace qelt;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const auto files = input.takeFiles(1);
  static const fuzz::ScratchDir dir;
  dir.clear();
  dir.writeFiles({"net.tntp"}, files);

  fuzz::readsOrFails([&] {
    const TntpNetwork network = readTntpNetwork(dir.path() + "net.tntp");
    fuzz::check(network.nodeCount >= 1 && network.zoneCount <= network.nodeCount,
                "a network without nodes, or with more zones than nodes");
    for (const TntpLink& link : network.links) {
      fuzz::check(link.from >= 1 && link.from <= network.nodeCount && link.to >= 1 &&
                      link.to <= network.nodeCount && link.from != link.to,
                  "a link end is not a node, or a link joins a node to itself");
      fuzz::check(link.capacity >= 0 && link.length >= 0 && link.freeFlowTime >= 0,
                  "a negative capacity, length or time");
    }
  });
  return 0;
}
