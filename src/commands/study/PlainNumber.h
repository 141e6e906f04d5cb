// Numbers as the study writes them: plain decimals, the shortest that read back to the same
// single- or double-precision value.
#pragma once

#include <string>

namespace qelt::study {

std::string plainNumber(float value);
std::string plainNumber(double value);
// A TOML float: the plain decimal with ".0" where it has no point.
std::string tomlNumber(float value);

}  // namespace qelt::study
