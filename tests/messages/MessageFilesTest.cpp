// The message files of a simulation: the same bytes written on other threads as on the
// caller's, the end lines, and the earlier files kept until the new ones are closed.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "messages/MessageFiles.h"
#include "support/TestDirectory.h"

namespace qelt {
namespace {

// A line of fields, each but the last padded to the next 14-column zone, ended by CR LF.
std::string zoneLine(std::initializer_list<std::string> fields) {
  std::string line;
  std::size_t k = 0;
  for (const std::string& field : fields) {
    line += field;
    if (++k < fields.size()) line.resize((line.size() + 13) / 14 * 14, ' ');
  }
  return line + "\r\n";
}

// Two batches of messages in time classes 11 and 23 written to `dir`; returns "wfS.xy" and the
// two time-class files, one after another.
std::string writeTwoBatches(const test::TestDirectory& dir, bool background) {
  {
    MessageFiles files(dir.dir(), background);
    files.openMessageFile(0.2f);
    auto first = std::make_shared<MessageBatch>();
    first->push_back({{3, 12.4f, 100.5f, 50.25f, 42}, 11, 14});
    first->push_back({{3, 10.2f, 101, 51, 38.5f}, 23, 14});
    files.add(first);
    files.add(std::make_shared<MessageBatch>());  // a tree without messages
    auto second = std::make_shared<MessageBatch>();
    second->push_back({{1, 59.8f, 7, 8, 95}, 11, 11});
    files.add(second);
    files.closeMessageFile();
    files.closeTimeClassFiles();
  }
  return test::readFile(dir.file("wfs.xy")) + "|" + test::readFile(dir.file("wfa.11")) + "|" +
         test::readFile(dir.file("wfa.23"));
}

TEST(MessageFiles, WriteTheSameBytesOnOtherThreadsAsOnTheCallersOne) {
  const test::TestDirectory inline_, background;
  const std::string written = writeTwoBatches(inline_, false);
  EXPECT_EQ(writeTwoBatches(background, true), written);

  EXPECT_EQ(test::readFile(inline_.file("wfs.xy")),
            " .2 \r\n" + zoneLine({" 3 ", " 12.4 ", " 100.5 ", " 50.25 ", " 42 "}) +
                zoneLine({" 3 ", " 10.2 ", " 101 ", " 51 ", " 38.5 "}) +
                zoneLine({" 1 ", " 59.8 ", " 7 ", " 8 ", " 95 "}) +
                zoneLine({" 0 ", " 0 ", " 0 ", " 0 ", " 0 "}));
  EXPECT_EQ(test::readFile(inline_.file("wfa.12")), zoneLine({" 99999 ", " 0 ", " 0 "}))
      << "a time class without messages holds its end line alone";
}

TEST(MessageFiles, LeaveTheEarlierFilesUntilTheyAreClosed) {
  const test::TestDirectory dir;
  dir.write("wfs.xy", "earlier");
  dir.write("wfa.11", "earlier");
  {
    MessageFiles files(dir.dir(), true);
    files.openMessageFile(0.2f);
    auto batch = std::make_shared<MessageBatch>();
    batch->push_back({{1, 1, 2, 3, 4}, 11, 1});
    files.add(batch);
    // Destroyed without closing: the run stopped.
  }
  EXPECT_EQ(test::readFile(dir.file("wfs.xy")), "earlier");
  EXPECT_EQ(test::readFile(dir.file("wfa.11")), "earlier");
}

}  // namespace
}  // namespace qelt
