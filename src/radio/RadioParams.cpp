// The radio link formulas and the two propagation screens.
#include "radio/RadioParams.h"

#include <cmath>

#include "shell/FatalError.h"

namespace qelt {

bool usesMetres(RadioProgram program) { return program == RadioProgram::thrsim; }

RadioParams radioParamsOf(const PropagationEntries& entries, RadioProgram program) {
  const float height = usesMetres(program) ? entries.vehicleHeightM : entries.vehicleHeightM / 1000;
  const float frequencyRatio = 40 / entries.frequencyMHz;
  RadioParams params;
  params.threshold = entries.threshold;
  params.noisePower = boltzmannConstant * noiseTemperature * entries.noiseFactor * entries.bitRate;
  params.mobileFactor =
      height * height * (frequencyRatio * frequencyRatio) * entries.vehicleGain *
      entries.transmitPowerW;
  return params;
}

float stationConstant(float stationHeight, float stationGain, const RadioParams& params) {
  return stationHeight * stationHeight * params.mobileFactor * stationGain;
}

float receptionProbability(float stationConstant, float distance, const RadioParams& params) {
  const float squared = distance * distance;
  return std::exp(-params.threshold * params.noisePower * (squared * squared) / stationConstant);
}

float coverageRadius(float stationConstant, float probability, const RadioParams& params) {
  return std::pow(-stationConstant * std::log(probability) /
                      (params.noisePower * params.threshold),
                  0.25f);
}

float captureProbability(float wantedDistance, float interfererDistance, float threshold) {
  const float wanted = wantedDistance * wantedDistance;
  const float interferer = interfererDistance * interfererDistance;
  return interferer * interferer / (interferer * interferer + threshold * (wanted * wanted));
}

RadioParams showPropagationScreens(Console&, RadioProgram program) {
  return radioParamsOf(PropagationEntries{}, program);
}

}  // namespace qelt
