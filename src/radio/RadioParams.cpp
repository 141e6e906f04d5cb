// The radio link formulas and the two propagation screens.
#include "radio/RadioParams.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "shell/Palette.h"
#include "shell/StandardFrame.h"

namespace qelt {

// Turns the vehicle and receiver values asked for on two screens into the numbers of the radio
// model, and evaluates reception, coverage and capture from them. showPropagationScreens collects
// the values through askValue and hands them to radioParamsOf; its result goes into
// stationConstant, whose K in turn feeds receptionProbability and coverageRadius, which are
// inverses of each other. Nothing is kept between calls. Heights and distances must stay in one
// unit throughout, metres for thrsim and kilometres for the other two programs, because the height
// chosen here is already squared into the mobile factor.
bool usesMetres(RadioProgram program) {
  return program == RadioProgram::thrsim;
}

// The entries must have their defaults filled in already, since a frequency of 0 would divide by
// zero. With the defaults the ratio is 40 / 800 = 0.05 and N is 4e-21 * 48000 = 1.92e-16; M is 2^2
// * 0.0025 = 0.01 in metres, but 0.002^2 * 0.0025 = 1e-8 in kilometres.
RadioParams radioParamsOf(const PropagationEntries& entries, RadioProgram program) {
  const float height = usesMetres(program) ? entries.vehicleHeightM : entries.vehicleHeightM / 1000;
  const float frequencyRatio = 40 / entries.frequencyMHz;
  RadioParams params;
  params.threshold = entries.threshold;
  params.noisePower = boltzmannConstant * noiseTemperature * entries.noiseFactor * entries.bitRate;
  params.mobileFactor = height * height * (frequencyRatio * frequencyRatio) * entries.vehicleGain *
                        entries.transmitPowerW;
  return params;
}

// The height must be in the unit params was built for. K carries length to the fourth power, which
// cancels the fourth power of the distance in receptionProbability; mixing metres and kilometres
// would put the exponent wrong by powers of 1000.
float stationConstant(float stationHeight, float stationGain, const RadioParams& params) {
  return stationHeight * stationHeight * params.mobileFactor * stationGain;
}

// Squaring twice gives the fourth power without a call to pow. Doubling the distance multiplies
// the exponent by 16, so a probability of 0.9 falls to 0.9^16, about 0.19. K must not be 0.
float receptionProbability(float stationConstant, float distance, const RadioParams& params) {
  const float squared = distance * distance;
  return std::exp(-params.threshold * params.noisePower * (squared * squared) / stationConstant);
}

// Expects a probability above 0 and at most 1: its logarithm is then not positive, and the leading
// minus keeps the base of the root from going negative. A probability of 1 gives radius 0, and a K
// 16 times as large only doubles the radius.
float coverageRadius(float stationConstant, float probability, const RadioParams& params) {
  return std::pow(-stationConstant * std::log(probability) / (params.noisePower * params.threshold),
                  0.25f);
}

// K is the same for both messages and cancels, so only the distances count. With a threshold of 4,
// equal distances give 1 / (1 + 4) = 0.2, and an interferer twice as far away gives 16 / (16 + 4)
// = 0.8. The two distances must not both be 0, which would be 0 / 0.
float captureProbability(float wantedDistance, float interfererDistance, float threshold) {
  const float wanted = wantedDistance * wantedDistance;
  const float interferer = interfererDistance * interfererDistance;
  return interferer * interferer / (interferer * interferer + threshold * (wanted * wanted));
}

// The tests are written as negated comparisons so that a value that is not a number is refused
// too; value < 0 would let it through.
std::optional<std::string> propagationRefusal(PropagationEntry entry, float value) {
  if (entry == PropagationEntry::threshold) {
    if (!(value >= 0)) return "must not be below 0";
    return std::nullopt;
  }
  if (!(value > 0)) return "must be above 0";
  return std::nullopt;
}

// The values are matched to the fields by position, so this list must keep the declaration order
// of PropagationEntries; as they are all floats, a swap would still compile. Negative values pass
// through unchanged, because refusing them is left to propagationRefusal.
PropagationEntries withPropagationDefaults(const PropagationEntries& typed) {
  const PropagationEntries& d = defaultPropagationEntries;
  const auto orDefault = [](float value, float defaultValue) {
    return value == 0 ? defaultValue : value;
  };
  return {orDefault(typed.vehicleHeightM, d.vehicleHeightM),
          orDefault(typed.vehicleGain, d.vehicleGain),
          orDefault(typed.transmitPowerW, d.transmitPowerW),
          orDefault(typed.frequencyMHz, d.frequencyMHz),
          orDefault(typed.threshold, d.threshold),
          orDefault(typed.noiseFactor, d.noiseFactor),
          orDefault(typed.bitRate, d.bitRate)};
}

namespace {

// The switch has no default label, so a compiler can warn when a new entry is not handled. Bit
// rate leaves by break to give the function a return on its last path.
float defaultOf(PropagationEntry entry) {
  const PropagationEntries& d = defaultPropagationEntries;
  switch (entry) {
    case PropagationEntry::vehicleHeightM:
      return d.vehicleHeightM;
    case PropagationEntry::vehicleGain:
      return d.vehicleGain;
    case PropagationEntry::transmitPowerW:
      return d.transmitPowerW;
    case PropagationEntry::frequencyMHz:
      return d.frequencyMHz;
    case PropagationEntry::threshold:
      return d.threshold;
    case PropagationEntry::noiseFactor:
      return d.noiseFactor;
    case PropagationEntry::bitRate:
      break;
  }
  return d.bitRate;
}

// Where a refused value is explained, below the values and above the closing line.
constexpr int refusalRow = 21;
constexpr int refusalColumn = 9;
// The least width an explanation is padded to. The longer of the two texts takes 30 characters, so
// both fill the same cells.
constexpr std::size_t refusalWidth = 34;
// The last column whose cells lie wholly on the frame's grey.
constexpr int lastFrameColumn = 77;

// Asks for one value in the values column: the prompt names the default, 0 or an empty reply
// takes it, and a value propagationRefusal refuses (the formulas have no meaning there) is
// explained and asked again. The value in use is then printed over the prompt with `pattern`.
float askValue(Console& console, int row, int column, std::string_view prompt,
               PropagationEntry entry, std::string_view pattern) {
  const float defaultValue = defaultOf(entry);
  std::size_t shownWidth = 0;  // of the explanation on the screen, 0 when there is none
  for (;;) {
    console.setColour(colour::yellow);
    console.moveCursor(row, column);
    const double reply = console.askNumber(prompt);
    // The default goes in before the check, so a typed 0 is not refused: for the frequency, 0
    // becomes 800 and passes, while -5 reaches the check as it is and is asked again.
    const float value = reply == 0 ? defaultValue : static_cast<float>(reply);
    const std::optional<std::string> refusal = propagationRefusal(entry, value);
    if (!refusal) {
      // Cells are restored only if an explanation was printed. The last column is inclusive: 34
      // characters from column 9 end at column 42.
      if (shownWidth > 0) {
        restoreFrameCells(console, refusalRow, refusalColumn,
                          refusalColumn + static_cast<int>(shownWidth) - 1);
      }
      console.setColour(colour::yellow);
      console.moveCursor(row, column);
      console.printFormatted(pattern, {value});
      return value;
    }
    console.setColour(colour::lightRed);
    std::string text = " The value " + *refusal;
    // Taking the larger size means the resize can only pad; a reason longer than the usual width
    // would not be cut off.
    text.resize(std::max(text.size(), refusalWidth), ' ');
    console.printAt(refusalRow, refusalColumn, text);
    shownWidth = std::max(shownWidth, text.size());
    // The prompt and the refused reply go, so that only the next reply is seen.
    restoreFrameCells(console, row, column, lastFrameColumn);
  }
}

// " < enter > to continue " and a hidden entry whose reply does not matter.
void waitAtScreenEnd(Console& console) {
  console.setColour(colour::white);
  console.printAt(23, 27, " < enter > to continue ");
  // Black hides whatever is typed at the wait; white is set again afterwards so that later output
  // does not stay invisible.
  console.setColour(colour::black);
  console.askNumber("");
  console.setColour(colour::white);
}

// An empty text still uses up its row but prints nothing, leaving what is on the screen there.
void printTextRows(Console& console, int firstRow, int column,
                   std::initializer_list<std::string_view> rows) {
  int row = firstRow;
  for (std::string_view text : rows) {
    if (!text.empty()) console.printAt(row, column, text);
    ++row;
  }
}

}  // namespace

RadioParams showPropagationScreens(Console& console, RadioProgram program) {
  const bool isThrsim = program == RadioProgram::thrsim;
  PropagationEntries entries;

  console.clearScreen();
  drawStandardFrame(console);
  console.setColour(colour::white);
  // The blank rows are as wide as each program's formula line, 64 or 65 characters, so the block
  // has a straight right edge.
  const std::string blockBlank(isThrsim ? 64 : 65, ' ');
  const std::string listBlank(50, ' ');
  // The position in this list fixes the screen row, and the rows given to askValue below rely on
  // it: the Ht line is the eleventh entry, so it lands on row 3 + 10 = 13. Inserting a line means
  // moving those rows as well.
  printTextRows(console, 3, 9,
                {blockBlank,
                 isThrsim ? "                   PATH LOSS [Model Egli]                       "
                          : "                   PATH LOSS [Model Egli]                        ",
                 blockBlank,
                 isThrsim ? "  Pr = { (Hr^2 Ht^2) / Ro^4 } * Gr * Gt * Pt * (40 MHz / f)^ 2  "
                          : "  Pr = { (Hr^2 * Ht^2) / Ro^4 } * Gr * Gt * Pt * (40 MHz / f)^2  ",
                 blockBlank, "", listBlank, "  Pr = received local-mean power                  ",
                 listBlank, "  Hr = base station antenna height                ",
                 "  Ht = vehicle antenna height                     ",
                 "  Ro = distance between vehicle and base station  ",
                 "  Gr = base station antenna gain                  ",
                 "  Gt = vehicle antenna gain                       ",
                 "  Pt = vehicle transmit power                     ",
                 "  f  = carrier frequency                          ", listBlank});
  console.setColour(colour::yellow);
  console.printAt(9, 60, isThrsim ? "   Values   " : "   Values     ");
  // The prompts spell out the defaults by hand, so a change in defaultPropagationEntries must be
  // made in these texts too.
  entries.vehicleHeightM = askValue(console, 13, 60, "   2 m.   ", PropagationEntry::vehicleHeightM,
                                    isThrsim ? " ## metres " : " #.### metres ");
  entries.vehicleGain = askValue(console, 16, 60, "   1      ", PropagationEntry::vehicleGain,
                                 isThrsim ? "   ##      " : "    ##        ");
  entries.transmitPowerW = askValue(console, 17, 60, "   1 watt ", PropagationEntry::transmitPowerW,
                                    isThrsim ? "  ### watt " : "   ### watt   ");
  entries.frequencyMHz = askValue(console, 18, 60, " 800 MHz  ", PropagationEntry::frequencyMHz,
                                  isThrsim ? " #### MHz  " : "  #### MHz    ");
  waitAtScreenEnd(console);

  console.clearScreen();
  drawStandardFrame(console);
  console.setColour(colour::white);
  const std::string titleBlank(51, ' ');
  // Terms of 32 characters from column 9 end at column 40, which keeps them clear of the values at
  // column 42.
  const std::string termBlank(32, ' ');
  printTextRows(
      console, 3, 9,
      {titleBlank, "       Probability of Succesful Reception          ",
       program == RadioProgram::pollthr ? "            without Co-Channel Cells               "
                                        : "              without Interference                 ",
       titleBlank, "     P (Pr > z N ) = exp { -z k To F rb / Pr }     ", titleBlank, "", termBlank,
       " Pr = received local mean power ", termBlank, " z  = receiver threshold        ",
       " k  = Boltzmanns constant       ", " To = 290 Kelvin                ",
       " F  = man-made noise factor     ", " rb = bit rate                  ", termBlank});
  console.setColour(colour::yellow);
  console.printAt(10, 42, "   Values         ");
  // The reply is a plain ratio, not decibels: typing 6 sets a ratio of 6, not 6 dB.
  entries.threshold = askValue(console, 13, 42, " 4  (= 6 dB)    ", PropagationEntry::threshold,
                               " ##              ");
  // Only shown, not asked: radioParamsOf takes the fixed boltzmannConstant.
  console.printAt(14, 42, isThrsim ? "  4 10^-21 / To   " : " 4 10^-21 / To    ");
  entries.noiseFactor = askValue(console, 16, 42, "    1           ", PropagationEntry::noiseFactor,
                                 "  #              ");
  entries.bitRate = askValue(console, 17, 42, isThrsim ? " 48000 bit / s  " : " 48000 bit / sec",
                             PropagationEntry::bitRate, " ##.##^^^^ bit/s ");
  waitAtScreenEnd(console);

  // The entries are still in metres here; the change to kilometres happens once, inside this call.
  return radioParamsOf(entries, program);
}

}  // namespace qelt
