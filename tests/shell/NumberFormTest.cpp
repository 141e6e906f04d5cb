// The written number form and the number-format patterns.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "shell/NumberForm.h"

namespace qelt {
namespace {

struct NumberCase {
  double value;
  const char* written;
};

TEST(FormatNumber, WritesSignPositionDigitsAndTrailingBlank) {
  // The first character is a minus or a blank, and no zero stands before the point. Negative zero
  // is written like zero. 12.34f is slightly off as a double, but seven digits hide that, and
  // 0.99999996 rounds up to 1. -0.0001234 needs seven decimals, the most that the plain form
  // shows.
  const NumberCase cases[] = {
      {0.5, " .5 "},
      {-0.25, "-.25 "},
      {3, " 3 "},
      {0, " 0 "},
      {-0.0, " 0 "},
      {-7, "-7 "},
      {1.5, " 1.5 "},
      {123.456, " 123.456 "},
      {9999999, " 9999999 "},
      {-1234567, "-1234567 "},
      {1234567.4, " 1234567 "},
      {12.34f, " 12.34 "},
      {0.1f, " .1 "},
      {1.0 / 3, " .3333333 "},
      {2.0 / 3, " .6666667 "},
      {-0.0001234, "-.0001234 "},
      {0.0000001, " .0000001 "},
      {0.99999996, " 1 "},
  };
  for (const NumberCase& c : cases)
    EXPECT_EQ(formatNumber(c.value), c.written) << "value " << c.value;
}

TEST(FormatNumber, UsesExponentFormWhenSevenDigitsDoNotShowTheValue) {
  // 10000000 has eight digits, and 9999999.6 joins it after rounding to seven. 0.00012345 would
  // need eight decimals, so it also goes to the exponent form. The exponent has at least two
  // digits, and three for 1E+100.
  const NumberCase cases[] = {
      {12345678, " 1.234568E+07 "}, {-12345678, "-1.234568E+07 "},
      {10000000, " 1E+07 "},        {9999999.6, " 1E+07 "},
      {0.00012345, " 1.2345E-04 "}, {1.5e-8, " 1.5E-08 "},
      {-1e-30, "-1E-30 "},          {3.4e38, " 3.4E+38 "},
      {1e100, " 1E+100 "},          {std::numeric_limits<float>::max(), " 3.402823E+38 "},
  };
  for (const NumberCase& c : cases)
    EXPECT_EQ(formatNumber(c.value), c.written) << "value " << c.value;
}

TEST(FormatNumber, WritesNonFiniteValuesAsWordsNoReaderTakesForNumbers) {
  // The words take the same sign position and trailing blank as numbers, so the columns around
  // them stay in place.
  EXPECT_EQ(formatNumber(std::numeric_limits<double>::quiet_NaN()), " NaN ");
  EXPECT_EQ(formatNumber(std::numeric_limits<double>::infinity()), " Inf ");
  EXPECT_EQ(formatNumber(-std::numeric_limits<double>::infinity()), "-Inf ");
}

TEST(FormatNumber, NeverNeedsMoreThanFourteenCharacters) {
  // A record of eight numbers relies on each fitting its 14-column zone.
  for (double value : {-1.234567e-10, -1.234567e+37, -9999999.0, -0.0001234567, -1.234567e-38})
    EXPECT_LE(formatNumber(value).size(), 14u) << formatNumber(value);
}

struct PatternCase {
  const char* pattern;
  std::vector<double> values;
  const char* printed;
};

void expectPatterns(const std::vector<PatternCase>& cases) {
  for (const PatternCase& c : cases) {
    std::string values;
    // The values are joined just for the failure message.
    for (double v : c.values) values += std::to_string(v) + " ";
    EXPECT_EQ(formatPattern(c.pattern, c.values), c.printed)
        << "pattern \"" << c.pattern << "\" with " << values;
  }
}

TEST(FormatPattern, RightAlignsAndRoundsToTheFieldsDecimals) {
  // A field is a run of # with an optional point, and its width is the number of these characters.
  // Text around it is copied, including a percent sign after it. Zero still shows its decimals,
  // and a field with no position before the point shows none there.
  expectPatterns({
      {"[##] ", {7}, "[ 7] "},
      {"     [##] ", {12}, "     [12] "},
      {"#####", {500}, "  500"},
      {"#####", {499.6}, "  500"},
      {"######", {1234}, "  1234"},
      {"  ####", {17}, "    17"},
      {"Y =####.# km", {12.34}, "Y =  12.3 km"},
      {"###.##", {3.14159}, "  3.14"},
      {"#.###", {0.5}, "0.500"},
      {"### ", {42}, " 42 "},
      {"###.##%", {12.5}, " 12.50%"},
      {"###", {0}, "  0"},
      {"#.##", {0}, "0.00"},
      {".##", {0}, ".00"},
  });
}

TEST(FormatPattern, RoundsHalvesAwayFromZero) {
  // 2.5, 0.25 and 0.125 are exact in binary, so they are true halves. This differs from
  // readInteger, which rounds halves to even. A negative value that rounds to zero loses its
  // minus.
  expectPatterns({
      {"###", {2.5}, "  3"},
      {"###", {-2.5}, " -3"},
      {"#.#", {0.25}, "0.3"},
      {"#.##", {0.125}, "0.13"},
      {"#.##", {0.124999}, "0.12"},
      {"###", {0.5}, "  1"},
      {"###", {-0.4}, "  0"},
  });
}

TEST(FormatPattern, RoundsOnTheExactBinaryValue) {
  // 1.005f lies just below the half, so it gives 1.00; rounding its shortest decimal form instead
  // would give 1.01. 1E11 + 0.5 is exact, and its half goes up.
  expectPatterns({
      {"#.####################", {0.1}, "0.10000000000000000555"},
      {"#.##", {static_cast<double>(1.005f)}, "1.00"},  // 1.00499999523...
      {"##.#", {static_cast<double>(0.35f)}, " 0.3"},   // 0.34999999403...
      {"############", {1e11 + 0.5}, "100000000001"},
      {"#.#####", {std::ldexp(1.0, -20)}, "0.00000"},
  });
}

TEST(FormatPattern, ShowsZeroBeforeThePointOnlyWhenAPositionIsFree) {
  // The minus comes before the zero in the claim to a position: "#.##" has one before the point,
  // so -0.5 gives "-.50", while "##.##" has room for both.
  expectPatterns({
      {"###.##", {0.5}, "  0.50"},
      {"#.##", {0.5}, "0.50"},
      {".##", {0.5}, ".50"},
      {"#.##", {-0.5}, "-.50"},
      {"##.##", {-0.5}, "-0.50"},
  });
}

TEST(FormatPattern, NegativeValueTakesOnePositionForItsSign) {
  // -12 needs three characters and "##" has two, so it counts as too wide.
  expectPatterns({
      {"##", {-5}, "-5"},
      {"###.#", {-12.25}, "-12.3"},
      {"##", {-12}, "%-12"},
  });
}

TEST(FormatPattern, MarksValueTooWideWithPercentAndMovesTheRestRight) {
  // The width is judged after rounding: 0.999 becomes 1.00 and 9.5 becomes 10, and neither fits
  // any more. All digits are still printed after the percent sign, so no value is cut.
  expectPatterns({
      {"[##] ", {123}, "[%123] "},
      {"##.##", {111.22}, "%111.22"},
      {".##", {22.449}, "%22.45"},
      {".##", {0.999}, "%1.00"},
      {"#", {9.5}, "%10"},
      {"###", {1e6}, "%1000000"},
      {"## |", {std::numeric_limits<double>::quiet_NaN()}, "%NaN |"},
  });
}

TEST(FormatPattern, PlusBeforeAFieldShowsTheSign) {
  // The plus is one more position of the field, so "+###" prints four characters and shows either
  // sign. A plus that no field follows is plain text, and so is a minus. In the delay function
  // this turns "1+" into "1-" for -0.15.
  expectPatterns({
      {"+###", {5}, "  +5"},
      {"+###", {-5}, "  -5"},
      {"+#.##", {0.5}, "+0.50"},
      {"+#", {-12}, "%-12"},
      {"a+b ##", {3}, "a+b  3"},
      {"-## ", {3}, "- 3 "},
      {" Delay function : Tflow = Tmin*{1+#.##*FLOW/Cap)^#}   ",
       {0.15, 4},
       " Delay function : Tflow = Tmin*{1+0.15*FLOW/Cap)^4}   "},
      {" Delay function : Tflow = Tmin*{1+#.##*FLOW/Cap)^#}   ",
       {-0.15, 4},
       " Delay function : Tflow = Tmin*{1-0.15*FLOW/Cap)^4}   "},
  });
}

TEST(FormatPattern, FourCaretsAskForExponentForm) {
  // The positions before the point set how many digits stand there, less one kept for the sign
  // unless a plus provides it. So 48000 gives 4.80E+04 for "##.##" and 48.00E+03 with the plus.
  // 9.996 rounds to 10.00 and is scaled again to 1.00E+01. Two carets are plain text.
  expectPatterns({
      {"##.##^^^^", {48000}, " 4.80E+04"},
      {"##.##^^^^", {-48000}, "-4.80E+04"},
      {"##.##^^^^", {0}, " 0.00E+00"},
      {"##.##^^^^", {9.996}, " 1.00E+01"},
      {"##.##^^^^", {0.000123}, " 1.23E-04"},
      {"##.##^^^^", {1e150}, " 1.00E+150"},
      {"+##.##^^^^", {48000}, "+48.00E+03"},
      {"###^^^^", {48000}, " 48E+03"},
      {".####^^^^", {888888}, ".8889E+06"},
      {" ##.##^^^^ bit/s ", {48000}, "  4.80E+04 bit/s "},
      {"##^^ ", {5}, " 5^^ "},
  });
}

TEST(FormatPattern, EndsBeforeTheFirstFieldWithoutAValue) {
  // Text before the field that lacks a value is still printed, and everything from that field on
  // is dropped.
  expectPatterns({
      {" Iteration ### , Step ### ", {1, 2}, " Iteration   1 , Step   2 "},
      {" Iteration ### , Step ### ", {1}, " Iteration   1 , Step "},
      {"Tree ## ", {}, "Tree "},
      {"sum +## of +##", {3}, "sum  +3 of "},
      {"no fields here", {}, "no fields here"},
  });
}

TEST(FormatPattern, StartsThePatternAgainForValuesLeftOver) {
  // Three values run through a one-field pattern three times. A pattern without fields uses up no
  // value, so it is printed once instead of being repeated without end.
  expectPatterns({{"## ", {1, 2, 3}, " 1  2  3 "}, {"x", {1}, "x"}});
}

TEST(FormatPattern, FillsThePatternsOfTheSuite) {
  // These check that text around the fields is copied: braces, stars, brackets and percent signs,
  // and the minus in "(1-#.###)", which is not a sign. Values are taken from left to right, so a
  // value used twice is passed twice, as 0.5 is. 12.25 prints as 12.3, its half going away from
  // zero.
  expectPatterns({
      {" Row ### of the ### rows is assigned to the     ",
       {3, 24},
       " Row   3 of the  24 rows is assigned to the     "},
      {" FLOW{i}=FLOW{i'}*(#.###)+FLOW{i-1}*(1-#.###)      ",
       {0.5, 0.5},
       " FLOW{i}=FLOW{i'}*(0.500)+FLOW{i-1}*(1-0.500)      "},
      {"Penetration rate ##.##%, time interval ## seconds, ### time slots per second",
       {10, 5, 100},
       "Penetration rate 10.00%, time interval  5 seconds, 100 time slots per second"},
      {" ##### of ####### Vehicles (##.## %) are Probe Vehicles ",
       {50, 1000, 5},
       "    50 of    1000 Vehicles ( 5.00 %) are Probe Vehicles "},
      {"Day ###  Probe Vehicles  ###### (###.# %) ; Mean Time Interval ###.# sec. ",
       {1, 50, 5, 12.25},
       "Day   1  Probe Vehicles      50 (  5.0 %) ; Mean Time Interval  12.3 sec. "},
      {"     sortingroutine  #### of ####                             ",
       {2, 10},
       "     sortingroutine     2 of   10                             "},
  });
}

}  // namespace
}  // namespace qelt
