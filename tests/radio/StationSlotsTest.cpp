// The slot decisions of the slotted-ALOHA simulation on small hand-made message lists.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "radio/AlohaSimulation.h"
#include "radio/StationSlots.h"

namespace qelt {
namespace {

// The defaults of the propagation screens in thrsim's metre units.
RadioParams defaultParams() {
  // The metre units give the mobile factor 0.01, which the station constant of 100 below depends
  // on.
  return radioParamsOf(PropagationEntries{}, RadioProgram::thrsim);
}

// A station at the origin with the default constant K = 100 (Hr 100 m, Gr 1).
SlotStation defaultStation() {
  return {0, 0, stationConstant(100, 1, defaultParams())};
}

SlotMessage at(float x, float y, float time = 0) {
  // The time comes first in a SlotMessage, though it is the last and optional argument here.
  return {time, x, y, 1};
}

TEST(SlotChance, ASingleMessageDecidesOnNoiseOnly) {
  RadioParams params = defaultParams();
  params.noisePower = 1;  // so that the noise term is far from 1
  // With N = 1 and K = 1e4 the exponent is -4 * 625 / 1e4 = -0.25, so the survival is about 0.78
  // and an error in the noise term would show.
  const SlotStation station{0, 0, 1e4f};
  const std::vector<SlotMessage> batch{at(3, 4)};  // distance 5, d = 25
  const SlotChance chance = decideSlotChance(batch, station, params);
  // The wanted message is given as an index into the batch, counted from 0.
  EXPECT_EQ(chance.wanted, 0);
  EXPECT_FLOAT_EQ(chance.survival, std::exp(-4.0f * 625 / 1e4f)) << "exp(-z N / W1)";
  EXPECT_FLOAT_EQ(chance.survival, receptionProbability(1e4f, 5, params))
      << "the noise term is the reception probability at the map distance";
}

TEST(SlotChance, WithDefaultParametersTheNoiseTermIsOneAnywhereOnTheMap) {
  // The squared distance is 512000, which makes the exponent about -2e-6 with the default noise.
  const std::vector<SlotMessage> farthest{at(640, 320)};
  EXPECT_NEAR(decideSlotChance(farthest, defaultStation(), defaultParams()).survival, 1.0f, 1e-5f)
      << "so capture decides";
}

TEST(SlotChance, OfTwoMessagesAtEqualDistanceTheFirstIsWantedAndSurvivesWithOneOverOnePlusZ) {
  // All three have the squared distance 25. The first is kept on a tie, so a later message must be
  // strictly nearer to replace it.
  const std::vector<SlotMessage> batch{at(0, 5), at(3, 4), at(-5, 0)};
  const SlotChance chance = decideSlotChance(batch, defaultStation(), defaultParams());
  EXPECT_EQ(chance.wanted, 0) << "the first in file order wins a tie";
  EXPECT_FLOAT_EQ(chance.survival, 0.2f * 0.2f) << "two interferers at the wanted distance";
}

TEST(SlotChance, TheNearestMessageIsWantedAndEveryOtherOneMultipliesItsCaptureProbability) {
  const RadioParams params = defaultParams();
  // The squared distances are 9, 49, 1 and 8. The wanted message at 1 meets the others with about
  // 0.953, 0.998 and 0.941, a product of about 0.895.
  const std::vector<SlotMessage> batch{at(0, 3), at(7, 0), at(0, -1), at(2, 2)};
  const SlotChance chance = decideSlotChance(batch, defaultStation(), params);
  EXPECT_EQ(chance.wanted, 2);
  const float expected = captureProbability(1, 3, 4) * captureProbability(1, 7, 4) *
                         captureProbability(1, std::sqrt(8.0f), 4);
  EXPECT_NEAR(chance.survival, expected, 1e-6f);
}

TEST(SlotChance, AMessageRightAtTheStationSurvivesInterferersElsewhere) {
  const SlotStation station{100, 50, 100};
  const std::vector<SlotMessage> alone{at(101, 50), at(100, 50)};
  EXPECT_EQ(decideSlotChance(alone, station, defaultParams()).wanted, 1);
  // With the wanted distance 0 both the noise term and the capture probability are 1, however near
  // the other message is.
  EXPECT_FLOAT_EQ(decideSlotChance(alone, station, defaultParams()).survival, 1.0f);
  // Two messages at distance 0 would make the distance ratio 0 / 0, so this case must count as
  // equal distances and give 1 / (1 + 4). The message at 101 adds a factor of 1.
  const std::vector<SlotMessage> twoThere{at(100, 50), at(101, 50), at(100, 50)};
  EXPECT_FLOAT_EQ(decideSlotChance(twoThere, station, defaultParams()).survival, 0.2f)
      << "as at any equal distance";
}

// Messages at the times given, all at one point.
std::vector<SlotMessage> messagesAt(const std::vector<float>& times) {
  std::vector<SlotMessage> messages;
  // The order of the times is kept. They are given in rising order, because a slot takes a run of
  // consecutive messages.
  for (float t : times) messages.push_back(at(10, 10, t));
  return messages;
}

TEST(StationSlots, ASlotTakesTheMessagesBeforeItsEndAndCarriesTheOneAtItsEndOver) {
  // Slots of half a minute end at 0.5, 1.0, 1.5, 2.0, ...
  const std::vector<SlotMessage> messages = messagesAt({0, 0.3f, 0.5f, 0.7f, 1.6f, 60});
  RandomSource random;
  const StationSlotsRun run =
      simulateStationSlots(messages, 0.5f, defaultStation(), defaultParams(), random);
  // Empty slots are counted here but get no entry in run.slots: 60 / 0.5 = 120 slots, of which
  // three hold messages.
  EXPECT_EQ(run.slotCount, 120);
  ASSERT_EQ(run.slots.size(), 3u) << "the slot 1.0-1.5 is empty; a message at 60 is in none";
  EXPECT_EQ(run.slots[0].firstMessage, 0);
  EXPECT_EQ(run.slots[0].messageCount, 2);
  EXPECT_EQ(run.slots[1].firstMessage, 2);
  EXPECT_EQ(run.slots[1].messageCount, 2) << "0.5 is not before the first slot's end";
  // The message at 1.6 falls in the fourth slot, from 1.5 to 2.0, yet is the third entry, so an
  // index into run.slots is not a slot number.
  EXPECT_EQ(run.slots[2].firstMessage, 4);
  EXPECT_EQ(run.slots[2].messageCount, 1);
  // A slot counts once as a success or a failure, however many messages it holds.
  EXPECT_EQ(run.successes + run.failures, 3);
}

TEST(StationSlots, TheSlotEndGrowsInSinglePrecision) {
  const std::vector<SlotMessage> none;
  RandomSource random;
  const auto slotsOf = [&](float h) {
    return simulateStationSlots(none, h, defaultStation(), defaultParams(), random).slotCount;
  };
  EXPECT_EQ(slotsOf(1), 60);
  EXPECT_EQ(slotsOf(0.5f), 120);
  EXPECT_EQ(slotsOf(0.1f), 600);
  // The nominal count is 60 / 0.2 = 300. The end of the slot is a running single-precision sum,
  // and computing the count by division instead would break this figure.
  EXPECT_EQ(slotsOf(0.2f), 299) << "the sum of 0.2 passes 60 after 299 steps";
  // Because of this, empty slots don't shift the random numbers that later slots get.
  EXPECT_EQ(random.position(), 0u) << "empty slots draw nothing";
}

TEST(StationSlots, ASlotLengthThatDoesNotMoveTheSlotEndStopsTheRun) {
  const std::vector<SlotMessage> messages = messagesAt({0, 1});
  RandomSource random;
  // A length of 0 would never bring the slot end to 60, so the run has to stop after the first
  // slot instead of looping. A negative length moves the end away from 60 and stops in the same
  // way.
  EXPECT_EQ(simulateStationSlots(messages, 0, defaultStation(), defaultParams(), random).slotCount,
            1);
  EXPECT_EQ(simulateStationSlots(messages, -1, defaultStation(), defaultParams(), random).slotCount,
            1);
}

TEST(StationSlots, EachSlotWithATransmissionDrawsOneNumberAndReceivesWhenItIsBelowP) {
  std::vector<SlotMessage> messages;
  for (int k = 0; k < 200; ++k) {
    // Multiples of 0.25 are exact in single precision, so message k falls right on the start of
    // slot k and no slot stays empty before the 200th.
    const float t = static_cast<float>(k) * 0.25f;
    messages.push_back({t, 3, 4, 1});
    if (k % 3 == 0) messages.push_back({t, 0, 5, 1});  // an equal rival: P = 0.2
    // Distance 10 against the wanted 5 gives 1 / (1 + 4 / 16) = 0.8, or 0.16 together with the
    // equal rival. The mix gives slots that are nearly certain as well as slots that mostly fail.
    if (k % 5 == 0) messages.push_back({t, 8, 6, 1});
  }
  RandomSource random(17);
  const StationSlotsRun run =
      simulateStationSlots(messages, 0.25f, defaultStation(), defaultParams(), random);
  ASSERT_EQ(run.slots.size(), 200u);
  // The position starts at the seed 17 and moves by one for each slot with a message. The 40 empty
  // slots up to minute 60 draw nothing.
  EXPECT_EQ(random.position(), 17u + 200u);
  int mismatches = 0;
  for (std::size_t k = 0; k < run.slots.size(); ++k) {
    // Slot k must use draw 17 + k, and equality counts as not received.
    const bool expected = RandomSource::uniformAt(17 + k) < run.slots[k].survival;
    if (run.slots[k].isReceived != expected) ++mismatches;
  }
  EXPECT_EQ(mismatches, 0);
  int received = 0;
  for (const SlotOutcome& slot : run.slots) received += slot.isReceived ? 1 : 0;
  EXPECT_EQ(run.successes, received);
  EXPECT_EQ(run.failures, 200 - received);
}

TEST(StationSlots, TheShareOfReceivedSlotsMeetsTheCaptureProbability) {
  // Every slot holds two messages at one distance: each is received with 1 / (1 + z) = 0.2.
  std::vector<SlotMessage> messages;
  const float h = 1.0f / 256;  // 15,360 slots, each end exact in single precision
  for (int k = 0; k < 15000; ++k) {
    // The half puts both messages in the middle of their slot, away from its ends.
    const float t = (static_cast<float>(k) + 0.5f) * h;
    messages.push_back({t, 30, 40, 1});
    messages.push_back({t, 50, 0, 1});
  }
  RandomSource random;
  const StationSlotsRun run =
      simulateStationSlots(messages, h, defaultStation(), defaultParams(), random);
  ASSERT_EQ(run.slots.size(), 15000u);
  const double share = static_cast<double>(run.successes) / 15000;
  // The tolerance is four standard deviations of a binomial share, about 0.013, so between roughly
  // 2804 and 3196 successes pass.
  EXPECT_NEAR(share, 0.2, 4 * std::sqrt(0.2 * 0.8 / 15000)) << run.successes;
}

// The stations of a table in turn, holes skipped, on one sequence of draws.
TEST(AlohaSimulation, RunsTheStationsInTableOrderOnOneSequenceOfDraws) {
  const RadioParams params = defaultParams();
  SortedMessages sorted;
  sorted.slotLength = 0.5f;
  for (int k = 0; k < 400; ++k) {
    // The times run from 0 to 51.87, so a slot of half a minute holds three or four messages and
    // both outcomes occur.
    const float time = static_cast<float>(k) * 0.13f;
    sorted.messages.push_back(
        {time, 100 + static_cast<float>(k % 17), 100 + static_cast<float>(k % 5) * 2, 4});
  }
  BaseStationTable table(20);
  table.stations.push_back({105, 102, 10.8f, 23.4f, 0});
  table.stations.push_back({0, 0, 0, 0, 0});  // a hole
  table.stations.push_back({300, 300, 10.8f, 23.4f, 0});
  const float k = stationConstant(100, 1, params);
  RandomSource random;
  const AlohaSimulationResult result =
      simulateAloha(sorted, 400, table, k, params, MapProjection{0, 0, 10}, random);
  ASSERT_EQ(result.stations.size(), 2u);
  EXPECT_EQ(result.stations[1].number, 3);

  // A second source from the same starting point replays the draws. It is carried through the loop
  // and not reset, so the second station continues where the first one stopped.
  RandomSource again;
  std::size_t received = 0;
  for (const SimulatedStation& station : result.stations) {
    // The table is indexed by station number, counted from 1, which is why the station after the
    // hole is found as number 3.
    const BaseStation& placed = table[station.number];
    const StationSlotsRun alone = simulateStationSlots(sorted.messages, sorted.slotLength,
                                                       {placed.x, placed.y, k}, params, again);
    EXPECT_EQ(station.successes, alone.successes) << "station " << station.number;
    EXPECT_EQ(station.failures, alone.failures) << "station " << station.number;
    // The count reported as not received is one higher than the failed slots.
    EXPECT_EQ(station.notReceived, alone.failures + 1);
    // 60 / 0.5, with the empty slots included, so it is not the sum of successes and failures.
    EXPECT_EQ(station.totalTimeSlots, 120);
    received += static_cast<std::size_t>(alone.successes);
  }
  EXPECT_EQ(result.received.size(), received) << "every station's received messages, in turn";
  // Equal positions show that the hole and the gathering of received messages take no draws.
  EXPECT_EQ(random.position(), again.position());
  // Without both outcomes the comparisons above could pass on a run that never decides anything.
  EXPECT_GT(result.stations[0].successes, 0);
  EXPECT_GT(result.stations[0].failures, 0);
}

}  // namespace
}  // namespace qelt
