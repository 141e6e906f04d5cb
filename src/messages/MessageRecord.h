// One simulated traffic message as the message files hold it, and the lines that end those files.
#pragma once

#include <cstdint>

#include "shell/DataReader.h"
#include "shell/DataWriter.h"

namespace qelt {

// One line of "wfS.xy" and of "sorts": which probe vehicle sent the message, when and where,
// and the speed it reports. Vehicle numbers are 32-bit, so more than 32767 probe vehicles work.
struct MessageRecord {
  std::int32_t vehicle = 0;  // 1..NP
  float time = 0;            // minutes within the hour, 0..60 (tenths of a minute in a sort)
  float x = 0;               // map units
  float y = 0;
  float speed = 0;  // km/h
};

// The records of the files are counted in 32 bits, but a count is written in the number form
// of seven significant digits: above this it would no longer read back exactly.
inline constexpr std::int32_t maxExactCount = 9'999'999;

// Writes the five values zone-separated and ends the line.
void writeMessageRecord(DataWriter& file, const MessageRecord& record);

// Reads the five values of a record as the sort reads them: the vehicle and the speed as the
// nearest 32-bit integer (halves to even), the time and the position as reals.
MessageRecord readMessageRecord(DataReader& file);

// The line that ends a message file: `count` times the whole number `value`, zone-separated
// ("wfS.xy": five zeros; "sorts": five times 9999; a chunk of the sort: five times 999).
void writeEndLine(DataWriter& file, double value, int count);

}  // namespace qelt
