// The screen shared by the two sub-menus: the message and the throughput calculations.
#pragma once

#include <string_view>

#include "shell/Console.h"

namespace qelt {

struct SubMenuTexts {
  std::string_view heading;     // row 8
  std::string_view analytical;  // row 10
  std::string_view simulation;  // row 11
};

// Draws the menu and returns the answer to " Input menu-option".
double askSubMenuOption(Console& console, const SubMenuTexts& texts);

}  // namespace qelt
