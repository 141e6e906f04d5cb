// Writing the message file and the time-class files.
#include "messages/MessageFiles.h"

#include "shell/DataFilePath.h"

namespace qelt {

// Each writer sits at its class less 11, so class 11 is slot 0 and class 23 is slot 12.
MessageFiles::MessageFiles(const std::string& workDir, bool background)
    : workDir_(workDir), messageWorker_(background), timeClassWorker_(background) {
  for (int k = firstTimeClass; k <= lastTimeClass; ++k)
    timeClassFiles_[static_cast<std::size_t>(k - firstTimeClass)] =
        std::make_unique<DataWriter>(dataFilePath(workDir_, "wfa." + std::to_string(k)));
}

void MessageFiles::openMessageFile(float messageLength) {
  messageFile_ = std::make_unique<DataWriter>(dataFilePath(workDir_, "wfS.xy"));
  messageFile_->writeNumber(messageLength);
}

// Both tasks hold the same batch, which lives until the later one is done with it, so the caller
// must not change it after this call. The message file must already be open, since the first task
// writes to it unchecked.
void MessageFiles::add(std::shared_ptr<const MessageBatch> batch) {
  if (batch->empty()) return;
  messageWorker_.post([this, batch] {
    for (const SimulatedMessage& message : *batch)
      writeMessageRecord(*messageFile_, message.record);
  });
  timeClassWorker_.post([this, batch] {
    for (const SimulatedMessage& message : *batch) {
      // The class is not checked here: anything outside 11..23 would index past the array.
      DataWriter& file =
          *timeClassFiles_[static_cast<std::size_t>(message.timeClass - firstTimeClass)];
      file.writeNumber(message.record.x, Separator::zone);
      file.writeNumber(message.record.y, Separator::zone);
      file.writeNumber(message.colour, Separator::lineEnd);
    }
  });
}

// The end line and the close go through the worker as a task, so that they come after the batches
// added before.
void MessageFiles::closeMessageFile() {
  messageWorker_.post([this] {
    writeEndLine(*messageFile_, 0, 5);
    messageFile_->close();
  });
  messageWorker_.finish();
}

void MessageFiles::closeTimeClassFiles() {
  timeClassWorker_.post([this] {
    for (auto& file : timeClassFiles_) {
      file->writeNumber(99999, Separator::zone);
      file->writeNumber(0, Separator::zone);
      file->writeNumber(0, Separator::lineEnd);
      file->close();
    }
  });
  timeClassWorker_.finish();
}

}  // namespace qelt
