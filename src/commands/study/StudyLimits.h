// What the dialogs accept: the study refuses a value where the program's dialog would refuse it,
// and takes an entry of 0 as the dialog's default.
#pragma once

#include <optional>
#include <string>

#include "commands/study/StudyParameters.h"

namespace qelt::study {

// The value a dialog works with for an entry: 0 becomes the default, and msgsim takes any
// percentage of 0 or less as its default.
float enteredValue(StudyKey key, float entry);

// Why the dialog of `key` refuses the value in use (after enteredValue), or nothing.
std::optional<std::string> valueRefusal(StudyKey key, float value);

// A station's entries as the placement dialog takes them (0: default height 100 m, gain 1).
float enteredStationHeightM(float entry);
float enteredStationGain(float entry);

// Why the placement dialog refuses a station value, or nothing.
std::optional<std::string> stationHeightRefusal(float heightM);
std::optional<std::string> stationChannelRefusal(float channel);

// Whether the program's cursor can stand at a position: inside its map window, (1, 1)-(640, 320)
// in thranal and pollthr, (0, 0)-(640, 320) in thrsim.
bool isOnMapWindow(RadioProgram program, float x, float y);

}  // namespace qelt::study
