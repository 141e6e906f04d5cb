// The message sort: puts the simulated messages of "wfS.xy" into time order in "sorts", in at
// most fourteen chunks sorted in memory, written to chunk files and merged; then starts the
// message menu.
#include <optional>
#include <string>

#include "messages/MessageFileSort.h"
#include "messages/PrintInPlace.h"
#include "programs/ProgramTable.h"
#include "shell/Palette.h"
#include "shell/ProgramStart.h"
#include "shell/RunMarks.h"
#include "shell/StandardFrame.h"
#include "shell/WorkDirs.h"

namespace qelt {

namespace {

// Printed from column 10 it covers columns 10 to 71, so it wipes what an earlier stage left on
// that row.
const std::string blankLine(62, ' ');

// The screens of the sort: the count, each chunk's reading, sorting and writing, the merge.
class SortScreens : public MessageSortObserver {
 public:
  explicit SortScreens(Console& console) : console_(console) {}

  void countRead(std::int32_t messageCount) override {
    drawStandardFrame(console_);
    console_.printAt(4, 10, blankLine);
    console_.setColour(colour::yellow);
    console_.printAt(5, 10,
                     progressText("     total ###### messages to sort on time                    ",
                                  {static_cast<double>(messageCount)}));
    console_.printAt(6, 10, blankLine);
  }

  // Prepares the rows for one chunk and must run before that chunk's recordRead and chunkWriting:
  // the first needs the counter made here, the second takes its total from size_.
  void chunkStarted(int chunk, int chunkCount, std::int32_t size) override {
    size_ = static_cast<double>(size);
    console_.printAt(8, 10, blankLine);
    console_.printAt(9, 10,
                     progressText("     sortingroutine  #### of ####                             ",
                                  {static_cast<double>(chunk), static_cast<double>(chunkCount)}));
    console_.printAt(10, 10, blankLine);
    console_.printAt(11, 10, "     reading messages                                         ");
    console_.printAt(12, 10, blankLine);
    // Emplacing drops the counter of the previous chunk and makes one with this chunk's total. The
    // initializer_list type is spelled out because a bare braced list cannot be deduced through
    // emplace.
    reading_.emplace(console_, 11, 10,
                     "     reading message #### of #### messages                    ",
                     std::initializer_list<double>{size_});
  }

  void recordRead(std::int32_t record) override { reading_->show(record); }

  void chunkSorting() override {
    printInPlace(console_, 11, 10,
                 "     sorting messages                                         ");
  }

  // Called once for a whole chunk, not per record, so the loop itself runs the counter from 1 to
  // size; a size of 0 makes no show call. The total in the text is size_, as chunkStarted stored
  // it.
  void chunkWriting(std::int32_t size) override {
    ProgressCounter writing(console_, 11, 10,
                            "     writing message #### of #### messages to file            ",
                            {size_});
    for (std::int32_t r = 1; r <= size; ++r) writing.show(r);
  }

  void merging() override {
    drawStandardFrame(console_);
    console_.printAt(4, 10, blankLine);
    console_.setColour(colour::yellow);
    console_.printAt(5, 10, "     merging messages in 1 file                               ");
    console_.printAt(6, 10, blankLine);
  }

 private:
  Console& console_;
  double size_ = 0;
  // Empty until the first chunk starts, because the counter needs a chunk's size when it is made;
  // recordRead dereferences it without a test.
  std::optional<ProgressCounter> reading_;
};

}  // namespace

void msgsort(ProgramContext& context) {
  Console& console = context.console;
  console.clearScreen();
  const WorkDirs dirs = readWorkDirs(WorkDirsForm::integerReads);
  context.holdHome(dirs.home, HomeAccess::write);  // msgsim passes its lock on
  // Comes before the sort, with the home already held, so that messages of a simulation marked as
  // unfinished are not sorted.
  refuseUnfinishedRuns(dirs.workDir, {MarkedRun::msgsim});
  SortScreens screens(console);
  sortMessages(dirs.workDir, context.threads, &screens);
  startProgram(dirs.home, "msgmenu");
}

}  // namespace qelt
