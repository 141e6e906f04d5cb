// What the dialogs accept: the study refuses a value where the program's dialog would refuse it,
// and takes an entry of 0 as the dialog's default, with the checks the libraries keep beside
// each dialog.
#pragma once

#include <optional>
#include <string>

#include "commands/study/StudyParameters.h"

namespace qelt::study {

// The value a dialog works with for an entry: 0 becomes the default (msgsim takes any percentage
// of 0 or less as its default).
float enteredValue(StudyKey key, float entry);

// Why the dialog of `key` refuses the value in use (after enteredValue), or nothing.
std::optional<std::string> valueRefusal(StudyKey key, float value);

}  // namespace qelt::study
