// The message files a simulation run writes as it goes: "wfS.xy" and the thirteen time-class
// files "wfa.11" .. "wfa.23".
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "messages/MessageRecord.h"
#include "shell/DataWriter.h"
#include "shell/OrderedWorker.h"

namespace qelt {

inline constexpr int firstTimeClass = 11;
inline constexpr int lastTimeClass = 23;

// One message as the files take it: its record of "wfS.xy", and the time-class file and the
// speed-class colour of its line there.
struct SimulatedMessage {
  MessageRecord record;
  std::uint8_t timeClass = firstTimeClass;
  std::uint8_t colour = 0;
};
using MessageBatch = std::vector<SimulatedMessage>;

// Writes batches of messages in the order they are added, on two other threads when asked to
// (one for "wfS.xy", one for the time-class files): the files are the same either way. A file
// is complete, and replaces its earlier version, only when it is closed; a run that stops
// before leaves the earlier files.
class MessageFiles {
 public:
  // Creates the thirteen time-class files.
  MessageFiles(const std::string& workDir, bool background);

  // Creates "wfS.xy" with its first line, the message length.
  void openMessageFile(float messageLength);
  void add(std::shared_ptr<const MessageBatch> batch);
  // Writes the end line of "wfS.xy" (five zeros) and closes it.
  void closeMessageFile();
  // Writes the end line of each time-class file (99999 0 0) and closes them.
  void closeTimeClassFiles();

 private:
  std::string workDir_;
  std::array<std::unique_ptr<DataWriter>, lastTimeClass - firstTimeClass + 1> timeClassFiles_;
  std::unique_ptr<DataWriter> messageFile_;
  // Declared last: destroyed first, so no task runs on a file that is gone.
  OrderedWorker messageWorker_;
  OrderedWorker timeClassWorker_;
};

}  // namespace qelt
