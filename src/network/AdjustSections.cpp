// Cutting the links of a network into sections.
#include "network/AdjustSections.h"

#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "shell/DataFilePath.h"
#include "shell/DataReader.h"
#include "shell/DataWriter.h"
#include "shell/FatalError.h"

namespace qelt {

namespace {

// More sections than this on one link means a length or section length beyond any road; the
// node numbers would run out long before the file system.
constexpr float maxSectionsPerLink = 1.0e6f;

// Up to seven significant digits without trailing zeros, so half a kilometre reads 0.5 in the
// error texts.
std::string shown(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.7g", value);
  return text;
}

}  // namespace

SectionAdjustment::SectionAdjustment(std::string workDir, float sectionLengthKm)
    : workDir_(std::move(workDir)), sectionLengthKm_(sectionLengthKm) {
  // The negated comparison also rejects a value that is not a number, which `<= 0` would let
  // through.
  if (!(sectionLengthKm_ > 0)) {
    throw FatalError(workDir_,
                     "the section length must be positive, not " + shown(sectionLengthKm_) + " km");
  }
  network_ = loadRoadNetwork(workDir_, ValueForm::real);
  nodeCount_ = network_.nodeCount();

  // The original nodes go first, so a node's line in the scratch file equals its number and the
  // intermediate nodes simply follow from N + 1.
  nodeScratch_ = std::make_unique<DataWriter>(dataFilePath(workDir_, "knopen.tmp"));
  for (int i = 1; i <= nodeCount_; ++i) {
    nodeScratch_->writeNumber(network_.nodes[i].x, Separator::zone);
    nodeScratch_->writeNumber(network_.nodes[i].y);
  }
  sectionScratch_ = std::make_unique<DataWriter>(dataFilePath(workDir_, "schakels.tmp"));
}

// Defined here because the header only declares DataWriter, and unique_ptr needs the complete type
// to delete it.
SectionAdjustment::~SectionAdjustment() = default;

// The parameter sectionCount is the number of sections of this one link, repeated on each of its
// lines so that finish() can divide the length by it; the member sectionCount_ is the running
// total.
void SectionAdjustment::writeSection(int from, int to, int link, int sectionCount) {
  ++sectionCount_;
  sectionScratch_->writeNumber(from, Separator::zone);
  sectionScratch_->writeNumber(to, Separator::zone);
  sectionScratch_->writeNumber(link, Separator::zone);
  sectionScratch_->writeNumber(sectionCount);
}

void SectionAdjustment::adjustNextLink() {
  assert(!isDone());
  const int l = nextLink_++;
  const Link& link = network_.links[l];

  const float sections = link.lengthKm / sectionLengthKm_;
  // Tested on the float, before the conversion to a whole number.
  if (sections > maxSectionsPerLink) {
    throw FatalError(dataFilePath(workDir_, "schakels"),
                     "link " + std::to_string(l) + ": a length of " + shown(link.lengthKm) +
                         " km at " + shown(sectionLengthKm_) +
                         " km per section gives too many sections");
  }
  // At 0.5 km per section, 1.3 km gives 2.6 and so 3 sections, 1.25 km gives 2.5 and so 2, and 0.2
  // km gives 0.4, which is raised from 0 to 1 because every link must keep at least one section.
  int n = nearestInteger(sections);
  if (n == 0) n = 1;

  const Node& fromNode = network_.nodes[link.from];
  const Node& toNode = network_.nodes[link.to];
  const float dx = (toNode.x - fromNode.x) / static_cast<float>(n);
  const float dy = (toNode.y - fromNode.y) / static_cast<float>(n);
  float px = fromNode.x;
  float py = fromNode.y;
  // The running point moves by repeated addition, so the intermediate positions carry the
  // rounding of single-precision sums.
  for (int j = 1; j <= n; ++j) {
    px += dx;
    py += dy;
    if (n == 1) {
      writeSection(link.from, link.to, l, n);
    } else if (j == n) {
      // The last section starts at the node the previous pass created and ends at the link's own
      // end node, so the rounded running point is not used there. With 10 nodes so far, a link 3
      // to 7 in three sections adds nodes 11 and 12 and gives 3-11, 11-12 and 12-7.
      writeSection(nodeCount_, link.to, l, n);
    } else {
      ++nodeCount_;
      nodeScratch_->writeNumber(px, Separator::zone);
      nodeScratch_->writeNumber(py);
      writeSection(j == 1 ? link.from : nodeCount_ - 1, nodeCount_, l, n);
    }
  }
}

SectionSummary SectionAdjustment::finish() {
  assert(isDone() && nodeScratch_ && sectionScratch_);
  // Both scratch files must be completely written and closed before they are opened again for
  // reading below.
  nodeScratch_->close();
  sectionScratch_->close();
  nodeScratch_.reset();
  sectionScratch_.reset();

  // The sectioned files are written from what the scratch files hold.
  const std::string nodeScratchPath = dataFilePath(workDir_, "knopen.tmp");
  {
    // The inner block ends the reader's life before the file is removed; Windows, for one, refuses
    // to delete a file that is normally open.
    DataReader scratch(nodeScratchPath);
    DataWriter nodes(dataFilePath(workDir_, "knopen.sec"));
    // The count comes first in the file but is known only after the last link, which is why the
    // nodes pass through a scratch file.
    nodes.writeNumber(nodeCount_);
    for (int i = 1; i <= nodeCount_; ++i) {
      nodes.writeNumber(scratch.readNumber(), Separator::zone);
      nodes.writeNumber(scratch.readNumber());
    }
    nodes.close();
  }
  if (std::remove(nodeScratchPath.c_str()) != 0) {
    throw FatalError(nodeScratchPath, std::string("cannot delete: ") + std::strerror(errno));
  }

  DataReader scratch(dataFilePath(workDir_, "schakels.tmp"));
  DataWriter sections(dataFilePath(workDir_, "schakels.sec"));
  sections.writeNumber(sectionCount_);
  for (int k = 1; k <= sectionCount_; ++k) {
    // The four values are read into locals in the order writeSection wrote them; the third leads
    // back to the parent link, whose attributes the scratch file does not hold.
    const float from = scratch.readNumber();
    const float to = scratch.readNumber();
    const Link& link = network_.links[nearestInteger(scratch.readNumber())];
    const float n = scratch.readNumber();
    sections.writeNumber(from, Separator::zone);
    sections.writeNumber(to, Separator::zone);
    sections.writeNumber(link.value3, Separator::zone);
    sections.writeNumber(link.capacity, Separator::tight);
    sections.writeNumber(link.tMin, Separator::zone);
    // Dividing by the link's own section count keeps the total length: 1.3 km in 3 sections gives
    // about 0.433 km each. n is at least 1.
    sections.writeNumber(link.lengthKm / n, Separator::zone);
    sections.writeNumber(link.value7, Separator::zone);
    sections.writeNumber(link.value8);
  }
  sections.close();
  return {nodeCount_, sectionCount_};
}

SectionSummary adjustSections(const std::string& workDir, float sectionLengthKm,
                              const std::function<void(int link, int linkCount)>& onLink) {
  SectionAdjustment adjustment(workDir, sectionLengthKm);
  while (!adjustment.isDone()) {
    // Called before the cut because adjustNextLink() moves nextLink() on.
    if (onLink) onLink(adjustment.nextLink(), adjustment.linkCount());
    adjustment.adjustNextLink();
  }
  return adjustment.finish();
}

}  // namespace qelt
