// Writing and reading the records of the message files.
#include "messages/MessageRecord.h"

namespace qelt {

void writeMessageRecord(DataWriter& file, const MessageRecord& record) {
  file.writeNumber(record.vehicle, Separator::zone);
  file.writeNumber(record.time, Separator::zone);
  file.writeNumber(record.x, Separator::zone);
  file.writeNumber(record.y, Separator::zone);
  file.writeNumber(record.speed, Separator::lineEnd);
}

// The reads must keep the order in which writeMessageRecord writes. A speed written as 57.6 comes
// back as 58, while the time keeps its fraction.
MessageRecord readMessageRecord(DataReader& file) {
  MessageRecord record;
  record.vehicle = file.readLong();
  record.time = file.readNumber();
  record.x = file.readNumber();
  record.y = file.readNumber();
  record.speed = static_cast<float>(file.readLong());
  return record;
}

// With a count of 5, values 1 to 4 end a zone and the fifth ends the line; a count of 0 writes
// nothing, not even a line end.
void writeEndLine(DataWriter& file, double value, int count) {
  for (int k = 1; k <= count; ++k)
    file.writeNumber(value, k < count ? Separator::zone : Separator::lineEnd);
}

}  // namespace qelt
