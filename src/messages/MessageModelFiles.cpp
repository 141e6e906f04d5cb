// The analytical model's inputs read, and its files written.
#include "messages/MessageModelFiles.h"

#include "shell/DataFilePath.h"

namespace qelt {

MessageModelInput prepareMessageModel(const std::string& workDir,
                                      const std::function<void()>& sectionTimesRead) {
  MessageModelInput input;
  input.sectionTraffic = readSectionTravelTimes(workDir);
  if (sectionTimesRead) sectionTimesRead();
  input.sections = loadSectionedNetwork(workDir, ValueForm::integer16);
  // "stuur.var" is read for its first four values; none of them is used.
  loadControlValues(dataFilePath(workDir, "stuur.var"), ControlValuesRead::firstFour);
  input.transmit = readTransmitRecords(workDir);
  writeLinkTraffic(dataFilePath(workDir, "tijdflow.sec"), input.sectionTraffic);
  return input;
}

void saveTransmissionParams(const std::string& workDir, const TransmissionParams& params) {
  writeTransmitRecord(workDir, 1, params.penetration * 100, params.interval, params.slotsPerSecond);
}

}  // namespace qelt
