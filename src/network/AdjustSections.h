// Section-length adjustment: every link of a network cut into equal sections close to a
// theoretical section length, written as the sectioned network of the working directory.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "network/RoadNetwork.h"

namespace qelt {

class DataWriter;

// N' and L' of the sectioned network.
struct SectionSummary {
  int nodeCount = 0;
  int sectionCount = 0;
};

// The adjustment step by step, so that a screen can show each link as it is cut. In a working
// directory (a directory text ending with "/") it reads "knopen" (positions as reals) and
// "schakels", and writes the scratch file "knopen.tmp" (deleted by finish()), the section table
// "schakels.tmp" (kept), "knopen.sec" and "schakels.sec".
//
// Link l is cut into n sections, n the nearest integer to length / sectionLengthKm (halves to
// even; 0 becomes 1); its n - 1 intermediate nodes lie evenly on the straight line between its
// end nodes and are numbered on from N in link order. Each section keeps the values 3, 4, 5, 7
// and 8 of its link and gets the length length / n. The arithmetic is single precision.
class SectionAdjustment {
 public:
  // Reads the network and opens the scratch files. A section length that is not positive, a
  // missing or short network file, or a link end that is not a node is a FatalError.
  SectionAdjustment(std::string workDir, float sectionLengthKm);
  ~SectionAdjustment();
  SectionAdjustment(const SectionAdjustment&) = delete;
  SectionAdjustment& operator=(const SectionAdjustment&) = delete;

  int linkCount() const { return network_.linkCount(); }
  // The link adjustNextLink() cuts next: 1..L, or L + 1 when every link is done.
  int nextLink() const { return nextLink_; }
  bool isDone() const { return nextLink_ > linkCount(); }

  // Cuts link nextLink() into its sections. Precondition: !isDone().
  void adjustNextLink();

  // After the last link: writes "knopen.sec" and "schakels.sec" from the scratch files, deletes
  // "knopen.tmp". Precondition: isDone(); called once.
  SectionSummary finish();

 private:
  void writeSection(int from, int to, int link, int sectionCount);

  std::string workDir_;
  float sectionLengthKm_;
  RoadNetwork network_;
  int nodeCount_ = 0;     // N', the running node count
  int sectionCount_ = 0;  // L', the running section count
  int nextLink_ = 1;
  std::unique_ptr<DataWriter> nodeScratch_;     // "knopen.tmp"
  std::unique_ptr<DataWriter> sectionScratch_;  // "schakels.tmp"
};

// The whole adjustment of a working directory. `onLink`, when given, is called with each link
// number before that link is cut, and with the link count (netsel's progress screen).
SectionSummary adjustSections(const std::string& workDir, float sectionLengthKm,
                              const std::function<void(int link, int linkCount)>& onLink = {});

}  // namespace qelt
