// The parameter screens: panels of fixed lines over the standard frame, entries in yellow.
#include "programs/flowasg/ParameterDialogs.h"

#include <string>

#include "shell/Palette.h"
#include "shell/StandardFrame.h"
#include "traffic/AssignmentParameterChecks.h"

namespace qelt {

namespace {

// Overwrites part of a row with spaces in the current colours; the panels use it for their empty
// rows and the dialogs to wipe old entries.
void printBlanks(Console& console, int row, int column, int count) {
  console.printAt(row, column, std::string(static_cast<std::size_t>(count), ' '));
}

// The fixed texts of each panel are padded to exactly its width, so texts and blank rows form one
// rectangle: columns 9 to 52 for the delay panel, 15 to 56 for the random cost panel. A changed
// text must keep that length.
constexpr int delayColumn = 9;
constexpr int delayWidth = 44;
constexpr int randomColumn = 15;
constexpr int randomWidth = 42;

void drawDelayPanel(Console& console) {
  console.clearScreen();
  drawStandardFrame(console);
  // These rows border the formula (3 to 7) and the legend (9 to 14) and open the entry block at
  // 17; askDelayParameters blanks rows 18 to 20 itself.
  for (int row : {3, 5, 7, 9, 14, 17}) printBlanks(console, row, delayColumn, delayWidth);
  console.printAt(4, delayColumn, "            DELAY FUNCTION                  ");
  console.printAt(6, delayColumn, " Tflow = Tmin * {1 + A * (Flow/Cap) ^ B}    ");
  console.printAt(10, delayColumn, " Flow   is the number of trips per link     ");
  console.printAt(11, delayColumn, " Cap    is the steady flow capacity         ");
  console.printAt(12, delayColumn, " Tmin   is  the linkcost on a unloaded link ");
  console.printAt(13, delayColumn, " Tflow  is the linkcost on a loaded link    ");
}

// The refusal of a value out of range: a number entry whose answer is ignored, then `blanks`
// blanks over it.
void refuseAt(Console& console, int blanks) {
  // Row 22 lies below the entry block, so the refused entry stays visible until Enter. The prompt
  // takes 22 characters; 25 blanks therefore also cover three columns of what was typed.
  console.moveCursor(22, delayColumn);
  console.askNumber("input fault < enter > ", false);
  printBlanks(console, 22, delayColumn, blanks);
}

void drawRandomCostPanel(Console& console) {
  console.clearScreen();
  drawStandardFrame(console, true);
  // Row 11 is blanked here as the entry row, directly under its caption on row 10.
  for (int row : {3, 5, 7, 11, 13, 18}) printBlanks(console, row, randomColumn, randomWidth);
  console.printAt(4, randomColumn, "        RANDOM COST FUNCTION              ");
  console.printAt(6, randomColumn, "      Trnd = To+A*RND*SQR(To)}            ");
  console.printAt(10, randomColumn, "     Input value of A (default .5)        ");
  console.printAt(14, randomColumn, " RND   is a random number from a          ");
  console.printAt(15, randomColumn, "       normal prob. distribution          ");
  console.printAt(16, randomColumn, " To    is the input generilized time      ");
  console.printAt(17, randomColumn, " Trnd  is the randomized time             ");
}

}  // namespace

// Asks for A until it is accepted and only then for B, so a refused B never brings back the
// question for A.
DelayParameters askDelayParameters(Console& console) {
  drawDelayPanel(console);
  DelayParameters delay;
  for (;;) {
    printBlanks(console, 18, delayColumn, delayWidth);
    printBlanks(console, 19, delayColumn, delayWidth);
    console.setColour(colour::yellow);
    console.moveCursor(18, delayColumn);
    // The entry is narrowed to float before it is converted and checked, so the value tested is
    // the very one returned. An entry of 5 is above 4 and leads to refuseAt and another pass.
    delay.a =
        delayAFromEntry(static_cast<float>(console.askNumber(" .15 <= A <= 4   (default = 1) ")));
    printBlanks(console, 20, delayColumn, delayWidth);
    if (!delayARefusal(delay.a)) break;
    refuseAt(console, 25);
  }
  // This loop sets no colour itself and relies on the yellow set for A.
  for (;;) {
    printBlanks(console, 19, delayColumn, delayWidth);
    console.moveCursor(19, delayColumn);
    delay.b =
        delayBFromEntry(static_cast<float>(console.askNumber("   2 <= B <= 6   (default = 4) ")));
    if (!delayBRefusal(delay.b)) break;
    refuseAt(console, 24);
  }
  return delay;
}

// Writes each entry straight into randomCostA, so the caller's variable holds a refused value
// until a later entry passes.
void askRandomCostParameter(Console& console, float& randomCostA, int& stepsPerIteration) {
  drawRandomCostPanel(console);
  for (;;) {
    printBlanks(console, 11, randomColumn, randomWidth);
    console.setColour(colour::yellow);
    console.moveCursor(11, randomColumn);
    randomCostA =
        randomCostAFromEntry(static_cast<float>(console.askNumber("     .2 <= A <= .8   ")));
    console.setColour(colour::white);
    // The prompt names .2, but smaller values down to 0.00001 are taken as well.
    if (!randomCostARefusal(randomCostA)) break;
    // The refused value overprints the prompt from the start of row 11, followed by the fault
    // text; the next pass blanks the row and returns to yellow.
    console.moveCursor(11, randomColumn);
    console.printNumber(randomCostA);
    console.askNumber(" input fault < enter >");
  }
  // No question is asked for the steps: whatever the caller passed in is replaced once A is
  // accepted.
  stepsPerIteration = 1;
}

}  // namespace qelt
