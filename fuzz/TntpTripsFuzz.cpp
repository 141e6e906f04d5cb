// TNTP trip tables: readTntpTrips. The input holds the network file the trips belong to, then
// the trip file.
#include "FuzzInput.h"
#include "network/TntpImport.h"

using namespace qelt;

// Feeds two files cut from the fuzz input to the importer. The network is read first, since
// readTntpTrips needs it, and an input whose network cannot be read ends there. Trips that do read
// must fill a square table, so 3 zones need exactly 9 counts, with no more zones than nodes and no
// negative or NaN count.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const auto files = input.takeFiles(2);
  static const fuzz::ScratchDir dir;
  dir.clear();
  dir.writeFiles({"net.tntp", "trips.tntp"}, files);

  TntpNetwork network;
  if (!fuzz::readsOrFails([&] { network = readTntpNetwork(dir.path() + "net.tntp"); })) return 0;
  fuzz::readsOrFails([&] {
    const TntpTrips trips = readTntpTrips(dir.path() + "trips.tntp", network);
    const auto zones = static_cast<std::size_t>(trips.zoneCount);
    fuzz::check(trips.zoneCount <= network.nodeCount && trips.trips.size() == zones * zones,
                "the trip table is not Z x Z, or has more zones than nodes");
    for (double count : trips.trips) fuzz::check(count >= 0, "a negative trip count");
  });
  return 0;
}
