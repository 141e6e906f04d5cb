// Writing and reading the suite's data files.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "shell/DataReader.h"
#include "shell/DataWriter.h"
#include "shell/FatalError.h"
#include "shell/HomeLock.h"
#include "support/TestDirectory.h"

namespace qelt {
namespace {

// A fresh directory per test.
class DataFileTest : public testing::Test {
 protected:
  std::string path(const std::string& name) const { return directory_.file(name); }

  void putFile(const std::string& name, const std::string& content) const {
    directory_.write(name, content);
  }

  std::string fileContent(const std::string& name) const { return directory_.read(name); }

  // Any failure of access counts as absent, not just a missing name.
  bool exists(const std::string& name) const { return ::access(path(name).c_str(), F_OK) == 0; }

  // Names in the directory, so a test can see that no temporary file is left.
  std::vector<std::string> entries() const {
    // readdir returns names in no particular order, so a test that expects two names sorts them or
    // looks at both positions.
    std::vector<std::string> names;
    DIR* d = ::opendir(directory_.dir().c_str());
    while (dirent* e = ::readdir(d)) {
      std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(d);
    return names;
  }

  // `write` is a plain function pointer, so the lambdas passed here cannot capture anything. The
  // writer is closed before the file is read, because the content reaches "out" at close. A later
  // call in the same test replaces the file.
  std::string written(void (*write)(DataWriter&)) const {
    DataWriter writer(path("out"));
    write(writer);
    writer.close();
    return fileContent("out");
  }

  // The problem of the FatalError that `read` throws on a reader of `content`.
  std::string failure(const std::string& content, void (*read)(DataReader&)) {
    putFile("in", content);
    // This stands outside the try, so a reader that fails to open makes the test fail with an
    // uncaught exception instead of being taken for a failure of `read`.
    DataReader reader(path("in"));
    try {
      read(reader);
    } catch (const FatalError& error) {
      // A mismatch here is recorded without stopping, so the caller still gets the problem text to
      // compare.
      EXPECT_EQ(error.path(), path("in"));
      return error.problem();
    }
    // No expected message equals this text, so a read that wrongly succeeds shows up as a mismatch
    // in the caller's comparison.
    return "no failure";
  }

  // googletest builds a new fixture object for each test, so no file carries over from one test to
  // the next.
  test::TestDirectory directory_;
};

TEST_F(DataFileTest, WritesNumbersInTheSuitesForm) {
  struct Case {
    double value;
    const char* line;
  };
  // The default separator is a line end, so each value is followed by its own trailing blank and
  // then CR LF. 12345678 has eight digits, one more than the plain form shows, so it is rounded to
  // 1.234568 with exponent 07.
  const Case cases[] = {
      {0.5, " .5 \r\n"}, {-0.25, "-.25 \r\n"}, {3, " 3 \r\n"}, {12345678, " 1.234568E+07 \r\n"}};
  for (const Case& c : cases) {
    DataWriter writer(path("out"));
    writer.writeNumber(c.value);
    writer.close();
    EXPECT_EQ(fileContent("out"), c.line) << "value " << c.value;
  }
}

TEST_F(DataFileTest, ZoneSeparatorPadsToTheNextFourteenColumnZone) {
  // " 1 " takes three columns and eleven blanks pad it to column 14, where " 2 " starts.
  EXPECT_EQ(written([](DataWriter& w) {
              w.writeNumber(1, Separator::zone);
              w.writeNumber(2, Separator::lineEnd);
            }),
            " 1             2 \r\n");
  // One full zone of 14 columns plus the three characters of " 2 " make 17, which guards the
  // literal above against a miscounted blank.
  EXPECT_EQ(std::string(" 1             2 ").size(), 17u);
  // An item that reaches into a zone sends the next item to the zone after it; one that just
  // fills its zone does not, and an empty item still takes its zone.
  EXPECT_EQ(written([](DataWriter& w) {
              // Counting columns from 0: the 14 letters end exactly at 14, so the 16 letters
              // follow without a gap and end at 30. The next boundary is 42, where "x" goes. The
              // empty text stands at 56 and still uses up that zone, so "y" lands at 70.
              w.writeText("abcdefghijklmn", Separator::zone);
              w.writeText("abcdefghijklmnop", Separator::zone);
              w.writeText("x", Separator::zone);
              w.writeText("", Separator::zone);
              w.writeText("y");
            }),
            "abcdefghijklmnabcdefghijklmnop            x                           y\r\n");
}

TEST_F(DataFileTest, RecordOfEightNumbersStartsEachAtAZoneBoundary) {
  const double record[8] = {1, -2.5, 12345678, 0.001, -1.234567e-10, 7, 65000, -3};
  std::string content = written([](DataWriter& w) {
    // The values are repeated because a lambda that captured `record` could not be converted to
    // the function pointer `written` takes.
    const double values[8] = {1, -2.5, 12345678, 0.001, -1.234567e-10, 7, 65000, -3};
    for (int i = 0; i < 8; ++i)
      w.writeNumber(values[i], i < 7 ? Separator::zone : Separator::lineEnd);
  });
  // The first line end is also the end of the file, so all eight numbers share one line and the
  // offsets below are plain multiples of 14.
  ASSERT_EQ(content.find("\r\n"), content.size() - 2) << content;
  for (int i = 0; i < 8; ++i) {
    // Each zone opens with the sign position, blank or minus, and the first digit or point follows
    // it. The tightest case is "-1.234567E-10 ", which fills its 14 columns exactly and leaves no
    // padding.
    EXPECT_NE(content[14 * i + 1], ' ') << "zone " << i + 1 << " of " << content;
    EXPECT_TRUE(content[14 * i] == ' ' || content[14 * i] == '-')
        << "zone " << i + 1 << " of " << content;
  }
  DataReader reader(path("out"));
  // Values went out with seven significant digits, so the comparison allows a few units in the
  // last place of a float.
  for (double value : record) EXPECT_FLOAT_EQ(reader.readNumber(), static_cast<float>(value));
  EXPECT_TRUE(reader.atEnd());
}

TEST_F(DataFileTest, WritesTextsAsTheyAreAndTightItemsTogether) {
  EXPECT_EQ(written([](DataWriter& w) {
              w.writeText("abc     ");
              // Tight adds nothing between items. The blank between 1 and -2 is the trailing blank
              // of " 1 ", and the minus takes the sign position of the second number.
              w.writeNumber(1, Separator::tight);
              w.writeNumber(-2, Separator::tight);
              w.writeText("end", Separator::tight);
              // An empty text with the default separator writes just the line end that closes the
              // tight row.
              w.writeText("");
            }),
            "abc     \r\n 1 -2 end\r\n");
}

TEST_F(DataFileTest, FileAppearsOnlyAtCloseAndReplacesTheEarlierOne) {
  putFile("variant", "earlier\r\n");
  {
    DataWriter writer(path("variant"));
    writer.writeNumber(2);
    // Until close, a reader of this name must still see the old content in full, even though a
    // number has already been written.
    EXPECT_EQ(fileContent("variant"), "earlier\r\n");
    writer.close();
  }
  EXPECT_EQ(fileContent("variant"), " 2 \r\n");
  // The temporary has become the target, so one name is left.
  EXPECT_EQ(entries(), std::vector<std::string>{"variant"});

  struct stat status {};
  ASSERT_EQ(::stat(path("variant").c_str(), &status), 0);
  // The mask can be read only by setting it, so it is set to some value and put back at once.
  mode_t mask = ::umask(022);
  ::umask(mask);
  // The finished file has the permissions of an ordinarily created one, for example 0644 under a
  // mask of 022, rather than narrower ones that would shut out other users.
  EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask);
}

TEST_F(DataFileTest, WriterStoppedBeforeCloseLeavesTheEarlierFileAndNoTemporary) {
  putFile("variant", "earlier\r\n");
  {
    DataWriter writer(path("variant"));
    // This is far more than a few numbers, so the destructor has to deal with a large unfinished
    // output. Leaving the scope without close must discard it, not publish it.
    for (int i = 0; i < 100000; ++i) writer.writeNumber(i);
  }
  EXPECT_EQ(fileContent("variant"), "earlier\r\n");
  EXPECT_EQ(entries(), std::vector<std::string>{"variant"});
}

TEST_F(DataFileTest, WriterOfAKilledProgramLeavesItsTemporaryUntilAWriterTakesTheHomeLock) {
  putFile("variant", "earlier\r\n");
  // The pipe tells the parent when the child has written enough, so the kill cannot come too
  // early.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child keeps this writer open while it pauses. SIGKILL runs no destructors, so the
    // temporary stays behind, unlike in the test before this one.
    DataWriter writer(path("variant"));
    for (int i = 0; i < 100000; ++i) writer.writeNumber(i);  // past the first chunk
    char done = 1;
    if (::write(ready[1], &done, 1) != 1) ::_exit(1);
    ::pause();
    ::_exit(0);
  }
  char done = 0;
  // This blocks until the child's byte arrives.
  ASSERT_EQ(::read(ready[0], &done, 1), 1);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  EXPECT_EQ(fileContent("variant"), "earlier\r\n");
  std::vector<std::string> left = entries();
  ASSERT_EQ(left.size(), 2u);
  // The order of the two names is unspecified, so the one that is not the target is picked.
  const std::string temporary = left[0] == "variant" ? left[1] : left[0];
  // The temporary's name is a dot, the target's name and ".tmp", which is 12 characters for
  // "variant", followed by a part that is not checked here.
  EXPECT_EQ(temporary.substr(0, 12), ".variant.tmp") << temporary;

  // A later writer of the same target neither reuses the left temporary nor trips over it.
  DataWriter writer(path("variant"));
  writer.writeNumber(3);
  writer.close();
  EXPECT_EQ(fileContent("variant"), " 3 \r\n");
  EXPECT_TRUE(exists(temporary)) << "a writer leaves alone what may be another writer's";
  HomeLock lock;
  // Holding the home for writing is what triggers the removal: no other program can be writing
  // there then, so a temporary that is left has no owner.
  lock.hold(directory_.dir(), HomeAccess::write, "test");
  EXPECT_FALSE(exists(temporary)) << "the home's exclusive lock removes it";
  std::vector<std::string> names = entries();
  std::sort(names.begin(), names.end());
  // The lock file itself stays in the directory while the lock is held.
  EXPECT_EQ(names, (std::vector<std::string>{homeLockFileName, "variant"}));
}

TEST_F(DataFileTest, WriterInAMissingDirectoryFailsAtOnce) {
  try {
    // The constructor itself must throw, before any number is written, and the error names the
    // target the caller asked for, not a temporary.
    DataWriter writer(path("missing/knopen"));
    FAIL() << "no FatalError";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.path(), path("missing/knopen"));
    EXPECT_EQ(error.problem(), "cannot write: No such file or directory");
  }
}

TEST_F(DataFileTest, WriteFailingHalfWayLeavesTheEarlierFileByteForByte) {
  std::string earlier;
  // These lines make the old file long enough that a partial overwrite or a truncation would show.
  for (int i = 0; i < 1000; ++i) earlier += " " + std::to_string(i) + " \r\n";
  putFile("odmatrix", earlier);

  // A child process limited to 100 kB of file size writes a megabyte, so the writes fail
  // after the first chunks reached the disk.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The limit is set in a child because it holds for a whole process and would otherwise hit the
  // tests that follow.
  if (child == 0) {
    // By default SIGXFSZ kills the process that exceeds the limit. Ignored, it lets the write fail
    // with "File too large", which the writer can report.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{100000, 100000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // This value remains if no FatalError comes, so a silent failure is told apart from a wrong
    // message.
    int status = 1;
    try {
      DataWriter writer(path("odmatrix"));
      // Each number takes a 14-column zone, so the 100000 numbers need about 1.4 million bytes, 14
      // times the limit.
      for (int i = 0; i < 100000; ++i) writer.writeNumber(1234567 + i, Separator::zone);
      writer.close();
    } catch (const FatalError& error) {
      // The writer has been destroyed by the time the handler runs, so its temporary must be gone
      // before the child ends. _exit then skips the destructors of the fixture, which belongs to
      // the parent.
      status = error.problem() == "cannot write: File too large" ? 0 : 2;
    }
    ::_exit(status);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A child killed by a signal has no exit status, so this is checked before the status is used.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no FatalError, 2: another problem";
  EXPECT_EQ(fileContent("odmatrix"), earlier);
  EXPECT_EQ(entries(), std::vector<std::string>{"odmatrix"});
}

TEST_F(DataFileTest, CloseThatCannotReplaceTheTargetFailsAndRemovesTheTemporary) {
  // A file cannot be renamed over a directory, so the writer can be built and filled but must fail
  // at close.
  ASSERT_EQ(::mkdir(path("target").c_str(), 0755), 0);
  putFile("target/inside", "kept");
  DataWriter writer(path("target"));
  writer.writeText("text");
  EXPECT_THROW(writer.close(), FatalError);
  EXPECT_EQ(fileContent("target/inside"), "kept");
  // Just the top level is listed, so "inside" does not appear, while a leftover temporary would.
  EXPECT_EQ(entries(), std::vector<std::string>{"target"});
}

TEST_F(DataFileTest, ReadsNumberFieldsInEveryWrittenForm) {
  struct Case {
    const char* content;
    float value;
  };
  // Exponents may be written with E or D in either case, a comma or white space ends a field, and
  // blank lines before a number are skipped. 1E-50 is below the smallest float and reads as 0, as
  // does the empty field before a lone comma. The last case is the largest float and must not
  // count as too large.
  const Case cases[] = {
      {" .5 \r\n", 0.5f},
      {"-.25 ", -0.25f},
      {"+7", 7},
      {"5.", 5},
      {"1.5D3", 1500},
      {"1.5d+3\n", 1500},
      {"2.5E-2", 0.025f},
      {"1e2,", 100},
      {" 1.234568E+07 ", 12345680},
      {"\r\n\r\n   42", 42},
      {"\t3\t", 3},
      {"1E-50", 0},
      {",", 0},
      {" 0.1 ", 0.1f},
      {"3.4028234E+38", 3.4028234e38f},
  };
  for (const Case& c : cases) {
    putFile("in", c.content);
    DataReader reader(path("in"));
    // The comparison is exact, so each text must read as the nearest float.
    EXPECT_EQ(reader.readNumber(), c.value) << "content \"" << c.content << "\"";
  }
}

TEST_F(DataFileTest, ReadsFieldsWhereverTheyStand) {
  // A count on its own line, then records on separate lines or packed on one: the same fields.
  for (const char* content : {" 2 \r\n 1  2  3 \r\n 4  5  6 \r\n", " 2 \r\n 1  2  3  4  5  6 \r\n",
                              " 2 \n 1 \r 2 \r\n 3 \n\n 4,5,6"}) {
    // The third content mixes LF, CR, CR LF, an empty line and commas, and its last field has no
    // line end. None of these may add or drop a field.
    putFile("in", content);
    DataReader reader(path("in"));
    std::vector<float> fields;
    while (!reader.atEnd()) fields.push_back(reader.readNumber());
    EXPECT_EQ(fields, (std::vector<float>{2, 1, 2, 3, 4, 5, 6})) << "content \"" << content << "\"";
  }
}

TEST_F(DataFileTest, ReadsEightNumbersOfOneLineInTwoGroupsOrOneByOne) {
  std::string line;
  {
    DataWriter writer(path("schakels"));
    // Multiples of 1.5 up to 12 are exact in binary and short in decimal, so the lists below can
    // be compared for equality.
    for (int i = 1; i <= 8; ++i)
      writer.writeNumber(i * 1.5, i < 8 ? Separator::zone : Separator::lineEnd);
    for (int i = 1; i <= 8; ++i)
      writer.writeNumber(-i, i < 8 ? Separator::zone : Separator::lineEnd);
    writer.close();
  }
  DataReader reader(path("schakels"));
  std::vector<float> first;
  // The reader keeps its place between calls, so two groups of four take the same fields as eight
  // single reads. Stopping in the middle of a line loses nothing.
  for (int group = 0; group < 2; ++group)
    for (int i = 0; i < 4; ++i) first.push_back(reader.readNumber());
  std::vector<float> second;
  for (int i = 0; i < 8; ++i) second.push_back(reader.readNumber());
  EXPECT_EQ(first, (std::vector<float>{1.5, 3, 4.5, 6, 7.5, 9, 10.5, 12}));
  EXPECT_EQ(second, (std::vector<float>{-1, -2, -3, -4, -5, -6, -7, -8}));
  EXPECT_TRUE(reader.atEnd());
}

TEST_F(DataFileTest, EmptyFieldBetweenCommasReadsAsZero) {
  // The blank before a comma belongs to the field before it, so "2 ," is one field. Nothing or
  // just a blank between two commas is a field of its own and reads as 0.
  putFile("in", "1,,2 , ,3\r\n");
  DataReader reader(path("in"));
  std::vector<float> fields;
  while (!reader.atEnd()) fields.push_back(reader.readNumber());
  EXPECT_EQ(fields, (std::vector<float>{1, 0, 2, 0, 3}));
}

TEST_F(DataFileTest, ReadsTextFieldsUpToCommaOrLineEnd) {
  putFile("in",
          "abc     \r\n"
          "first, second\r\n"
          "   \"quoted, with comma\"  ,next\n"
          "\"unclosed\r\n"
          ",\r\n"
          "last");
  // Blanks before a text are dropped and blanks after it are kept, as in "abc     ". Quotes keep a
  // comma inside the text, and blanks between the closing quote and the comma are dropped. A quote
  // that is not closed ends with its line. The line holding a lone comma gives one empty text, not
  // two.
  DataReader reader(path("in"));
  EXPECT_EQ(reader.readText(), "abc     ");
  EXPECT_EQ(reader.readText(), "first");
  EXPECT_EQ(reader.readText(), "second");
  EXPECT_EQ(reader.readText(), "quoted, with comma");
  EXPECT_EQ(reader.readText(), "next");
  EXPECT_EQ(reader.readText(), "unclosed");
  EXPECT_EQ(reader.readText(), "");
  EXPECT_EQ(reader.readText(), "last");
  EXPECT_TRUE(reader.atEnd());
}

TEST_F(DataFileTest, MixesTextAndNumberFieldsOfTheNetworkList) {
  {
    DataWriter writer(path("variant"));
    writer.writeNumber(2);
    writer.writeNumber(2);
    writer.writeText("A       ");
    writer.writeNumber(0.5);
    writer.writeText("no explanation");
    writer.writeText("B       ");
    writer.writeNumber(0.25);
    // The writer adds no quotes, so this comma splits the text in two when it is read back.
    writer.writeText("ring, with a comma");
    writer.close();
  }
  DataReader reader(path("variant"));
  EXPECT_EQ(reader.readInteger(), 2);
  EXPECT_EQ(reader.readNumber(), 2);
  // A number's field includes the blank and the line end after it. Otherwise this read would
  // return an empty text instead of the next line.
  EXPECT_EQ(reader.readText(), "A       ");
  EXPECT_EQ(reader.readNumber(), 0.5);
  EXPECT_EQ(reader.readText(), "no explanation");
  EXPECT_EQ(reader.readText(), "B       ");
  EXPECT_EQ(reader.readNumber(), 0.25);
  EXPECT_EQ(reader.readText(), "ring");
  EXPECT_EQ(reader.readText(), "with a comma");
  EXPECT_TRUE(reader.atEnd());
}

TEST_F(DataFileTest, AtEndTurnsTrueAfterTheLastFieldAndItsLineEnd) {
  putFile("in", " 1 \r\n 2 \r\n");
  DataReader reader(path("in"));
  EXPECT_FALSE(reader.atEnd());
  reader.readNumber();
  EXPECT_FALSE(reader.atEnd());
  reader.readNumber();
  // The end is seen without another read, which is what lets callers loop on atEnd.
  EXPECT_TRUE(reader.atEnd());
}

TEST_F(DataFileTest, TrailingBlankLineKeepsAtEndFalse) {
  putFile("in", " 1 \r\n\r\n");
  DataReader reader(path("in"));
  reader.readNumber();
  // The blank line is still unread data although it holds no field. A loop on atEnd therefore goes
  // on to the failing read below instead of stopping quietly.
  EXPECT_FALSE(reader.atEnd());
  EXPECT_EQ(failure(" 1 \r\n\r\n",
                    [](DataReader& r) {
                      r.readNumber();
                      r.readNumber();
                    }),
            "read past the end of the data (after line 2)");
}

TEST_F(DataFileTest, ReadPastTheEndIsAFatalError) {
  EXPECT_EQ(failure(" 1 \r\n 2 \r\n",
                    [](DataReader& r) {
                      r.readNumber();
                      r.readNumber();
                      r.readNumber();
                    }),
            "read past the end of the data (after line 2)");
  // A last line without a line end still counts as a line in the message.
  EXPECT_EQ(failure("abc",
                    [](DataReader& r) {
                      r.readText();
                      r.readText();
                    }),
            "read past the end of the data (after line 1)");
  // An empty file has no last line to name, so it gets its own wording.
  EXPECT_EQ(failure("", [](DataReader& r) { r.readInteger(); }),
            "read past the end of the data (the file is empty)");
}

TEST_F(DataFileTest, EmptyFileIsAtEnd) {
  putFile("in", "");
  EXPECT_TRUE(DataReader(path("in")).atEnd());
}

TEST_F(DataFileTest, MissingFileIsAFatalError) {
  try {
    DataReader reader(path("knopen"));
    FAIL() << "no FatalError";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.path(), path("knopen"));
    EXPECT_EQ(error.problem(), "file not found");
  }
  // A failed open for reading must not create the file.
  EXPECT_TRUE(entries().empty());
}

TEST_F(DataFileTest, IntegerReadsRoundHalvesToEven) {
  putFile("in", "1.5 2.5 -2.5 0.5 -0.5 3.5 2.4999 -1.6 32767.4 -32768.4 1.5D1\r\n");
  // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. The range is checked after
  // rounding: 32767.4 becomes 32767 and fits.
  const std::int32_t expected[] = {2, 2, -2, 0, 0, 4, 2, -2, 32767, -32768, 15};
  {
    DataReader reader(path("in"));
    for (std::int32_t value : expected) EXPECT_EQ(reader.readInteger(), value);
  }
  // The same fields are read again, because readLong must round exactly as readInteger does.
  DataReader reader(path("in"));
  for (std::int32_t value : expected) EXPECT_EQ(reader.readLong(), value);
}

TEST_F(DataFileTest, NumberTooLargeForItsFieldIsAFatalError) {
  // 32767.5 rounds to the even 32768, one more than a 16-bit field holds. The message quotes the
  // field as written, not the rounded value.
  EXPECT_EQ(failure(" 1 \r\n 2  32767.5 ",
                    [](DataReader& r) {
                      r.readInteger();
                      r.readInteger();
                      r.readInteger();
                    }),
            "line 2, field 2: \"32767.5\" is too large for a 16-bit field");
  EXPECT_EQ(failure("-40000", [](DataReader& r) { r.readInteger(); }),
            "line 1, field 1: \"-40000\" is too large for a 16-bit field");
  EXPECT_EQ(failure("1E400", [](DataReader& r) { r.readInteger(); }),
            "line 1, field 1: \"1E400\" is too large for a 16-bit field");
  // The error must name field 2. If the first number passed through single precision, 2147483647
  // would become 2147483648 and fail already.
  EXPECT_EQ(failure("2147483647 2147483648",
                    [](DataReader& r) {
                      r.readLong();
                      r.readLong();
                    }),
            "line 1, field 2: \"2147483648\" is too large for a 32-bit field");
  EXPECT_EQ(failure("1E39", [](DataReader& r) { r.readNumber(); }),
            "line 1, field 1: \"1E39\" is too large for a single-precision number");
}

TEST_F(DataFileTest, NumberBeyondTheRangeIsTooLargeThoughItsExponentIsNegative) {
  // Sixty digits and E-10 is about 5.6E49, beyond single precision; four hundred digits and E-50
  // beyond double precision. Only a number whose first digit lies after the point once its
  // exponent is applied is below the range, and reads as the nearest float (0 or a tiny one).
  const std::string sixtyDigits = std::string(60, '5') + "E-10";
  // A message quotes at most the first 40 characters of a field and marks the cut with three dots.
  EXPECT_EQ(failure(sixtyDigits, [](DataReader& r) { r.readNumber(); }),
            "line 1, field 1: \"" + sixtyDigits.substr(0, 40) +
                "...\" is too large for a single-precision number");
  const std::string fourHundredDigits = std::string(400, '9') + "D-50";
  EXPECT_EQ(failure(fourHundredDigits, [](DataReader& r) { r.readInteger(); }),
            "line 1, field 1: \"" + fourHundredDigits.substr(0, 40) +
                "...\" is too large for a 16-bit field");
  // Leading zeros must not count as digits, so thirty zeros and 12E-60 is about 1.2E-59. -.1E-45
  // is 1E-46 in size, less than half the smallest float, so it gives zero; negative zero also
  // compares equal to 0.0f.
  putFile("in", "0.00001E-50 " + std::string(30, '0') + "12E-60 -.1E-45 ");
  DataReader reader(path("in"));
  EXPECT_EQ(reader.readNumber(), 0.0f);
  EXPECT_EQ(reader.readNumber(), 0.0f);
  EXPECT_EQ(reader.readNumber(), 0.0f);
}

TEST_F(DataFileTest, FieldThatIsNotANumberIsAFatalErrorNamingIt) {
  EXPECT_EQ(failure(" 1  2 \r\n 3 abc \r\n",
                    [](DataReader& r) {
                      r.readNumber();
                      r.readNumber();
                      r.readNumber();
                      r.readNumber();
                    }),
            "line 2, field 2: \"abc\" is not a number");
  EXPECT_EQ(failure("1\n2\r3\r\n 12x4",
                    [](DataReader& r) {
                      r.readNumber();
                      r.readNumber();
                      r.readNumber();
                      r.readNumber();
                    }),
            "line 4, field 1: \"12x4\" is not a number");
  std::string longField(100, 'x');
  // A control character is shown as a question mark, so the message stays printable. That mark
  // counts towards the 40 characters: one x, the mark and 38 more.
  longField[1] = '\x01';
  EXPECT_EQ(failure(longField, [](DataReader& r) { r.readNumber(); }),
            "line 1, field 1: \"x?" + std::string(38, 'x') + "...\" is not a number");
  struct Case {
    const char* content;
    const char* field;
  };
  // strtod would accept the words for non-finite values and 0x10, so the reader has to be stricter
  // than that. Quotes have no meaning in a number field and stay in the message.
  const Case cases[] = {{" NaN ", "NaN"}, {"-Inf ", "-Inf"}, {".", "."},         {"-", "-"},
                        {"1E", "1E"},     {"1E+", "1E+"},    {"1.2.3", "1.2.3"}, {"\"5\"", "\"5\""},
                        {"0x10", "0x10"}, {"1e5e5", "1e5e5"}};
  for (const Case& c : cases)
    EXPECT_EQ(failure(c.content, [](DataReader& r) { r.readNumber(); }),
              "line 1, field 1: \"" + std::string(c.field) + "\" is not a number");
}

// Files that are not text data files are refused at open with what they are: a device or a FIFO
// (never read, so /dev/zero cannot fill the memory and a FIFO cannot wait for a writer), a NUL
// byte in the content or in the name.
TEST_F(DataFileTest, ADeviceAFifoAndANulByteAreRefusedAtOpen) {
  auto problemOpening = [](const std::string& name) {
    try {
      DataReader reader(name);
    } catch (const FatalError& error) {
      return error.problem();
    }
    return std::string("no failure");
  };
  EXPECT_EQ(problemOpening("/dev/zero"),
            "cannot read: it is not a regular file (a device, a FIFO or a socket)");
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  EXPECT_EQ(problemOpening(path("fifo")),
            "cannot read: it is not a regular file (a device, a FIFO or a socket)");
  // The length is given explicitly, because a string built from the literal alone would end at the
  // NUL.
  putFile("binary", std::string(" 1 \r\n 2\0 \r\n", 10));
  EXPECT_EQ(problemOpening(path("binary")), "line 2: a NUL byte; this is not a text data file");
  // A C open call would stop at the NUL and open "binary" itself, so the message must be about the
  // name and not about the content.
  EXPECT_EQ(problemOpening(path("binary") + std::string(1, '\0') + "x"),
            "the file name holds a NUL byte");
}

TEST_F(DataFileTest, RandomNumbersReadBackAsTheirSevenDigitForm) {
  // The fixed seed gives the same engine sequence in each run, so a failure can be repeated.
  std::mt19937 random(20240601);
  std::uniform_real_distribution<double> mantissa(1, 10);
  std::uniform_int_distribution<int> exponent(-12, 12);
  std::uniform_int_distribution<int> separator(0, 2);
  std::vector<float> values;
  for (int i = 0; i < 20000; ++i) {
    // Sizes run from 1E-12 to just under 1E13, so both the plain and the exponent form are
    // written.
    double magnitude = mantissa(random) * std::pow(10.0, exponent(random));
    values.push_back(static_cast<float>(i % 2 ? -magnitude : magnitude));
  }
  // These are the quarters from -250 to 250, with zero and the whole numbers among them.
  for (int i = -1000; i <= 1000; ++i) values.push_back(static_cast<float>(i) / 4);
  {
    DataWriter writer(path("numbers"));
    // Separators are mixed at random, since a number's own trailing blank keeps it apart from the
    // next even when nothing else is written between them.
    for (float v : values) writer.writeNumber(v, static_cast<Separator>(separator(random)));
    writer.close();
  }
  DataReader reader(path("numbers"));
  for (float v : values) {
    // Seven significant digits, rounded to nearest, then read as single precision.
    char sevenDigits[32];
    // One digit before the point and six after it make seven. The value read must be the float
    // nearest to this decimal form, which can differ from the value written.
    std::snprintf(sevenDigits, sizeof sevenDigits, "%.6e", static_cast<double>(v));
    float expected = std::strtof(sevenDigits, nullptr);
    ASSERT_EQ(reader.readNumber(), expected) << "written value " << sevenDigits;
  }
}

TEST_F(DataFileTest, WholeNumbersAndTextsRoundTripExactly) {
  const std::vector<double> numbers = {0, 1, -1, 32767, -32768, 9999999, -9999999, 65536, 1234567};
  // None of these holds a comma, a quote or a leading blank, which would not come back unchanged.
  // Trailing blanks and an inner tab do.
  const std::vector<std::string> texts = {"abc     ", "C:/qelt/", "no explanation", "x",
                                          "tabs\tinside"};
  {
    DataWriter writer(path("mixed"));
    // The last number also ends with a zone, so the first text follows it on the same line and the
    // padding before it must be skipped.
    for (double n : numbers) writer.writeNumber(n, Separator::zone);
    for (const std::string& t : texts) writer.writeText(t);
    writer.close();
  }
  DataReader reader(path("mixed"));
  // readLong is needed because 65536 and the seven-digit values do not fit 16 bits.
  for (double n : numbers) EXPECT_EQ(reader.readLong(), static_cast<std::int32_t>(n));
  for (const std::string& t : texts) EXPECT_EQ(reader.readText(), t);
  EXPECT_TRUE(reader.atEnd());
}

}  // namespace
}  // namespace qelt
