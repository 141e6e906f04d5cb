// The probe vehicles' transmission parameters, their dialog, and the file "transmit" that keeps
// them between runs.
#pragma once

#include <array>
#include <string>

#include "shell/Console.h"

namespace qelt {

// Penetration rate, message interval and reserved slot rate of the probe vehicles. The
// penetration is a fraction here; on screen and in "transmit" it is a percentage.
struct TransmissionParams {
  float penetration = 0.001f;  // share of all vehicles that are probe vehicles
  float interval = 60;         // seconds between two messages of one probe vehicle
  float slotsPerSecond = 18;   // time slots per second reserved for probe vehicles
};

// The defaults a dialog entry of 0 stands for (penetration in percent).
inline constexpr float defaultPenetrationPercent = 0.1f;
inline constexpr float defaultInterval = 60;
inline constexpr float defaultSlotsPerSecond = 18;

// The three values of the dialog as entered: 0 becomes the default, anything else (negative
// values included) is taken as it stands; the penetration is divided by 100.
TransmissionParams transmissionParamsFromEntries(float penetrationPercent, float interval,
                                                 float slotsPerSecond);

// One record of "transmit": three reals.
using TransmitRecord = std::array<float, 3>;
// The four records of "transmit"; record n is at index n - 1. Record 1 holds the current
// TransmissionParams (penetration in percent), record 3 the parameters of the last message
// simulation, records 2 and 4 are carried over unchanged.
using TransmitRecords = std::array<TransmitRecord, 4>;

inline constexpr int transmitRecordCount = 4;

// Record 1 as parameters (penetration percent / 100), and parameters as record 1.
TransmissionParams transmissionParamsOf(const TransmitRecord& record);
TransmitRecord transmitRecordOf(const TransmissionParams& params);

// Reads the four records of "transmit" in `workDir` (a directory text ending with "/").
// A missing or short file is a FatalError naming it.
TransmitRecords readTransmitRecords(const std::string& workDir);

// Writes the four records of "transmit": three values per line with zone separators.
void writeTransmitRecords(const std::string& workDir, const TransmitRecords& records);

// Reads the four records of "transmit", replaces record `recordNumber` (1..4) by the three
// values and writes all four back. A missing "transmit" is a FatalError naming it.
void writeTransmitRecord(const std::string& workDir, int recordNumber, float first, float second,
                         float third);

// The analytical model's dialog on the map screen: clears the two title lines, then asks in
// yellow at row 1, column 14 for the penetration rate (percent), the message interval and the
// slot rate, each with its default shown in white on row 2. Returns the parameters with the
// defaults applied (transmissionParamsFromEntries).
TransmissionParams askTransmissionParams(Console& console);

}  // namespace qelt
