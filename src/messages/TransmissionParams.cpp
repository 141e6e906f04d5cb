// The transmission parameters: defaults, the records of "transmit" and the dialog.
#include "messages/TransmissionParams.h"

#include <cassert>

#include "shell/DataFilePath.h"
#include "shell/DataReader.h"
#include "shell/DataWriter.h"
#include "shell/Palette.h"

namespace qelt {

namespace {

// Only an exact zero selects the fallback, so a negative entry passes through unchanged.
float orDefault(float entered, float fallback) {
  return entered == 0 ? fallback : entered;
}

// One step of the dialog: the default line in white on row 2, the prompt in yellow on row 1.
float askWithDefault(Console& console, std::string_view defaultLine, std::string_view prompt) {
  console.setColour(colour::white);
  console.printAt(2, 14, defaultLine);
  console.setColour(colour::yellow);
  // Printing the default line leaves the cursor on row 2, so it has to be moved to row 1 after
  // that and before the question.
  console.moveCursor(1, 14);
  return static_cast<float>(console.askNumber(prompt));
}

}  // namespace

TransmissionParams transmissionParamsFromEntries(float penetrationPercent, float interval,
                                                 float slotsPerSecond) {
  TransmissionParams params;
  // The default is filled in while the value is still a percentage, so both cases share the
  // division: an entry of 0 gives 0.1 / 100 = 0.001, an entry of 5 gives 0.05.
  params.penetration = orDefault(penetrationPercent, defaultPenetrationPercent) / 100;
  params.interval = orDefault(interval, defaultInterval);
  params.slotsPerSecond = orDefault(slotsPerSecond, defaultSlotsPerSecond);
  return params;
}

// No defaults are applied here: a 0 stored in the record stays 0, unlike a 0 typed in the dialog.
TransmissionParams transmissionParamsOf(const TransmitRecord& record) {
  return {record[0] / 100, record[1], record[2]};
}

TransmitRecord transmitRecordOf(const TransmissionParams& params) {
  return {params.penetration * 100, params.interval, params.slotsPerSecond};
}

TransmitRecords readTransmitRecords(const std::string& workDir) {
  DataReader reader(dataFilePath(workDir, "transmit"));
  TransmitRecords records{};
  for (TransmitRecord& record : records)
    for (float& value : record) value = reader.readNumber();
  return records;
}

void writeTransmitRecords(const std::string& workDir, const TransmitRecords& records) {
  DataWriter writer(dataFilePath(workDir, "transmit"));
  for (const TransmitRecord& record : records) {
    writer.writeNumber(record[0], Separator::zone);
    writer.writeNumber(record[1], Separator::zone);
    writer.writeNumber(record[2]);
  }
  writer.close();
}

void writeTransmitRecord(const std::string& workDir, int recordNumber, float first, float second,
                         float third) {
  assert(recordNumber >= 1 && recordNumber <= transmitRecordCount);
  // All four records are in memory before the writer opens the same file, which is how the other
  // three survive the rewrite.
  TransmitRecords records = readTransmitRecords(workDir);
  records[static_cast<std::size_t>(recordNumber - 1)] = {first, second, third};
  writeTransmitRecords(workDir, records);
}

TransmissionParams askTransmissionParams(Console& console) {
  // Both rows are blanked from column 1 because the dialog itself prints only from column 14 on.
  console.printAt(1, 1, std::string(82, ' '));
  console.printAt(2, 1, std::string(76, ' '));
  // The answers go into locals one by one because C++ leaves the evaluation order of function
  // arguments open; nested calls could ask the questions in another order. Each prompt and default
  // line is longer than the one before, so it covers the old text without another clearing.
  const float penetration = askWithDefault(console, "           (default = .1%)        ",
                                           " Probe vehicle penetration rate ");
  const float interval = askWithDefault(console, "           (default = 60 seconds)        ",
                                        "Mean time interval between transmission ");
  const float slots = askWithDefault(console, "           (default = 18 slots/second)          ",
                                     "Preserved probe vehicle time slots per second ");
  return transmissionParamsFromEntries(penetration, interval, slots);
}

}  // namespace qelt
