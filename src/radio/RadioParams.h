// The radio link model of the throughput programs: plane-earth path loss with a fourth-power
// distance law, reception against receiver noise, coverage radii and capture under Rayleigh
// fading, and the two screens that ask for the vehicle and receiver parameters.
#pragma once

#include <optional>
#include <string>

#include "shell/Console.h"

namespace qelt {

// The three programs that share the radio model; their screens and placement differ a little.
// thranal and pollthr work in kilometres, thrsim in metres.
enum class RadioProgram { thranal, thrsim, pollthr };

// Whether a program's heights and distances are in km (thranal, pollthr) or m (thrsim).
bool usesMetres(RadioProgram program);

// What the two screens ask for, as typed (0 already replaced by the default).
struct PropagationEntries {
  float vehicleHeightM = 2;  // Ht, metres as typed
  float vehicleGain = 1;     // Gt
  float transmitPowerW = 1;  // Pt
  float frequencyMHz = 800;  // f
  float threshold = 4;       // z, a plain power ratio (4 = 6 dB)
  float noiseFactor = 1;     // F, man-made noise
  float bitRate = 48000;     // rb, bit/s
};

// The entries of the two screens, one by one.
enum class PropagationEntry {
  vehicleHeightM,
  vehicleGain,
  transmitPowerW,
  frequencyMHz,
  threshold,
  noiseFactor,
  bitRate
};

// The defaults an entry of 0 stands for.
inline constexpr PropagationEntries defaultPropagationEntries{};

// Why the screens refuse a value (after the default is put in for 0), or nullopt: a height,
// gain, transmit power, frequency, noise factor or bit rate "must be above 0" (a negative gain
// or power would make M negative, and with it the radii and the reception probabilities
// meaningless), a threshold "must not be below 0".
std::optional<std::string> propagationRefusal(PropagationEntry entry, float value);

// The entries with 0 replaced by the defaults, as the screens take them.
PropagationEntries withPropagationDefaults(const PropagationEntries& typed);

// Boltzmann's constant as the model fixes it, and the noise temperature.
inline constexpr float boltzmannConstant = 4e-21f / 290;
inline constexpr float noiseTemperature = 290;

// The result of the two screens, in the program's unit of length.
struct RadioParams {
  float threshold = 4;           // z, receiver threshold (capture ratio)
  float noisePower = 1.92e-16f;  // N = k * To * F * rb
  float mobileFactor = 1e-8f;    // M = Ht^2 * (40 / f)^2 * Gt * Pt
};

// z, N and M of the entries: Ht is divided by 1000 for the km programs before it enters M.
RadioParams radioParamsOf(const PropagationEntries& entries, RadioProgram program);

// K = Hr^2 * M * Gr of a station with antenna height Hr (program's unit) and gain Gr.
float stationConstant(float stationHeight, float stationGain, const RadioParams& params);

// exp(-z * N * Ro^4 / K): the probability that the local-mean power K / Ro^4 of a vehicle at
// distance Ro exceeds z times the noise.
float receptionProbability(float stationConstant, float distance, const RadioParams& params);

// (-K * ln p / (N * z))^(1/4): the distance at which receptionProbability equals p, in the
// program's unit of length.
float coverageRadius(float stationConstant, float probability, const RadioParams& params);

// ri^4 / (ri^4 + z * r1^4): the probability that a wanted message from distance r1 survives one
// interfering message from distance ri.
float captureProbability(float wantedDistance, float interfererDistance, float threshold);

// pi as the coverage areas take it.
inline constexpr float areaPi = 3.141592f;

// The two screens (path loss, reception probability) with each program's texts. Every value
// is asked in the values column; 0 or an empty reply takes the default; a value that
// propagationRefusal refuses is explained below the values, wiped with the reply, and asked
// again. The frame turns grey again where an explanation or a refused reply stood.
RadioParams showPropagationScreens(Console& console, RadioProgram program);

}  // namespace qelt
