// The messages of one trip: their times on the message-length grid, their places beside the
// route, the speeds they report, the trips that send none, and the counts per link.
#include <gtest/gtest.h>

#include <cmath>

#include "messages/TripMessages.h"

namespace qelt {
namespace {

// The line network, one link of 60 map units (1 km) between neighbours:
//
//   1 ----> 2 ----> 3 ----> 4      y = 100, x = 0, 60, 120, 180
//
// Routes run from 1 towards 4; `minutes` gives the travel time from 1 to each node.
struct LineTrip {
  std::vector<Node> nodes = {{0, 0}, {0, 100}, {60, 100}, {120, 100}, {180, 100}};
  std::vector<std::int32_t> pred = {0, 0, 1, 2, 3};
  std::vector<float> minutes = {0, 0, 2, 4, 6};
  float kmPerMapUnit = 1.0f / 60;
  MessageTiming timing{60, 1, 0.2f};  // I = 90 s: gaps of 1 to 2 minutes

  TripEnd run(RandomSource& random, std::vector<TripMessage>& messages, int destination = 4) {
    return tripMessages({1, destination, pred, minutes}, nodes, kmPerMapUnit, timing, random,
                        messages);
  }
};

bool onGrid(float minutes, float length) {
  const float steps = minutes / length;
  return std::fabs(steps - std::round(steps)) < 1e-3f;
}

TEST(TripMessages, FallBackInTimeOnTheGridWithGapsOfTwoThirdsToFourThirdsOfTheInterval) {
  LineTrip trip;  // 30 km/h throughout
  for (std::uint64_t start = 0; start < 2000; start += 7) {
    RandomSource random(start);
    std::vector<TripMessage> messages;
    ASSERT_EQ(trip.run(random, messages), TripEnd::done);
    ASSERT_FALSE(messages.empty());
    float previous = 6;
    for (std::size_t k = 0; k < messages.size(); ++k) {
      const TripMessage& m = messages[k];
      EXPECT_TRUE(onGrid(m.tripTime, 0.2f)) << m.tripTime;
      const float gap = previous - m.tripTime;
      const float slack = k == 0 ? 1.0f + 0.1f : 0.1f;  // the first counts from a random offset
      EXPECT_GE(gap, 1.0f - 0.1f - 1e-4f) << "message " << k << " from position " << start;
      EXPECT_LE(gap, 2.0f + slack + 1e-4f) << "message " << k << " from position " << start;
      EXPECT_GE(m.tripTime, 0);
      previous = m.tripTime;
      // On the link whose end times enclose the message, one map unit to the left (up).
      EXPECT_EQ(m.toNode, m.fromNode + 1);
      EXPECT_LE(trip.minutes[static_cast<std::size_t>(m.fromNode)], m.tripTime);
      EXPECT_GT(trip.minutes[static_cast<std::size_t>(m.toNode)], m.tripTime);
      EXPECT_NEAR(m.x, 30 * m.tripTime, 1e-3);
      EXPECT_FLOAT_EQ(m.y, 99);
      // The straight distance since the previous point over the time since; the first counts
      // from the destination node but only from the offset before the arrival, so it is faster.
      if (k == 0)
        EXPECT_GE(m.speedKmh, 29.9f);
      else
        EXPECT_NEAR(m.speedKmh, 30, 1e-2) << "message " << k;
    }
  }
}

TEST(TripMessages, AFiveMinuteTripWithNinetySecondsSendsTwoToFiveMessages) {
  LineTrip trip;
  trip.minutes = {0, 0, 2, 4, 5};
  int fewest = 99, most = 0;
  for (std::uint64_t start = 0; start < 5000; start += 3) {
    RandomSource random(start);
    std::vector<TripMessage> messages;
    ASSERT_EQ(trip.run(random, messages), TripEnd::done);
    fewest = std::min(fewest, static_cast<int>(messages.size()));
    most = std::max(most, static_cast<int>(messages.size()));
  }
  EXPECT_GE(fewest, 2);
  EXPECT_LE(most, 5);
  EXPECT_LT(fewest, most);
}

TEST(TripMessages, DrawsOneNumberForTheOffsetAndOneForEachGap) {
  LineTrip trip;
  RandomSource random(42);
  std::vector<TripMessage> messages;
  trip.run(random, messages);
  // The gap after the last message leads past the departure and ends the trip.
  EXPECT_EQ(random.position(), 42u + 1 + messages.size() + 1);
}

TEST(TripMessages, ATripShorterThanItsFirstOffsetSendsNothingAndDrawsNoMarkers) {
  LineTrip trip;
  trip.minutes = {0, 0, 0.5f, 4, 6};  // node 2 half a minute from 1; Ieff is one minute
  for (std::uint64_t start = 0; start < 50; ++start) {
    if (0.5f - RandomSource::uniformAt(start) * 60 / 60.0f > 0) continue;
    RandomSource random(start);
    std::vector<TripMessage> messages;
    EXPECT_EQ(trip.run(random, messages, 2), TripEnd::arrivesFirst);
    EXPECT_TRUE(messages.empty());
    return;
  }
  FAIL() << "no draw above one half among the first 50";
}

TEST(TripMessages, TripsWithoutMessages) {
  std::vector<TripMessage> messages;
  {
    LineTrip trip;
    trip.minutes[4] = 100000000.0f;  // the travel times do not reach node 4
    RandomSource random;
    EXPECT_EQ(trip.run(random, messages), TripEnd::unreachable);
  }
  {
    LineTrip trip;
    trip.pred[4] = 0;  // the tree has no route to 4
    RandomSource random;
    EXPECT_EQ(trip.run(random, messages), TripEnd::done);
    EXPECT_TRUE(messages.empty());
  }
  {
    LineTrip trip;
    trip.timing.shortestGapSeconds = 0;
    RandomSource random;
    EXPECT_EQ(trip.run(random, messages), TripEnd::noInterval);
    EXPECT_EQ(random.position(), 0u);
  }
}

TEST(TripMessages, ARouteTreeThatLeadsRoundInACircleIsReported) {
  LineTrip trip;
  trip.pred = {0, 0, 3, 2, 3};  // 4 <- 3 <- 2 <- 3 ...
  trip.minutes = {0, 0, 5, 5, 6};
  RandomSource random;
  std::vector<TripMessage> messages;
  EXPECT_EQ(trip.run(random, messages), TripEnd::routeCycle);
}

TEST(TripMessages, NoMessageOnALinkWhoseNodesShareAPosition) {
  LineTrip trip;
  trip.nodes[3] = trip.nodes[2];  // link 2 -> 3 has no length on the map
  for (std::uint64_t start = 0; start < 500; start += 5) {
    RandomSource random(start);
    std::vector<TripMessage> messages;
    ASSERT_EQ(trip.run(random, messages), TripEnd::done);
    for (const TripMessage& m : messages) {
      EXPECT_NE(m.fromNode, 2) << "message at " << m.tripTime;
      EXPECT_TRUE(std::isfinite(m.speedKmh));
    }
  }
}

TEST(TripMessages, GapsShorterThanHalfAMessageLengthStillEndAndFallOneLengthApart) {
  LineTrip trip;
  trip.timing.shortestGapSeconds = 0.6f;  // gaps of 0.01 to 0.02 minutes, Lm = 0.2
  RandomSource random;
  std::vector<TripMessage> messages;
  ASSERT_EQ(trip.run(random, messages), TripEnd::done);
  ASSERT_GE(messages.size(), 25u);
  for (std::size_t k = 1; k < messages.size(); ++k) {
    EXPECT_NEAR(messages[k - 1].tripTime - messages[k].tripTime, 0.2f, 1e-4) << k;
    EXPECT_GT(messages[k].speedKmh, 0);
  }
}

TEST(MessageTime, RoundsToTheGridAndFindsItsTimeClass) {
  EXPECT_FLOAT_EQ(onMessageGrid(12.35f, 0.1f), 12.4f);
  EXPECT_FLOAT_EQ(onMessageGrid(5.09f, 0.2f), 5.0f);
  EXPECT_FLOAT_EQ(onMessageGrid(-0.3f, 0.2f), -0.2f) << "halves upwards, also below zero";
  EXPECT_FLOAT_EQ(onMessageGrid(-0.35f, 0.2f), -0.4f) << "rounded down towards minus infinity";
  const struct {
    float minutes;
    int timeClass;
    float withinHour;
  } cases[] = {
      {65, 23, 5},        // departure 50, trip time 15
      {3, 23, 3},         // 10.6 raised to 22.6
      {7.5f, 12, 7.5f},   // 11.5: halves to even
      {0, 22, 0},         // 10 raised to 22
      {60, 22, 60},       // 60 stays within the hour
      {62.5f, 22, 2.5f},  // 22.5
      {67.5f, 12, 7.5f},  // 23.5 lowered to 11.5
      {125, 23, 5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(timeClassOf(c.minutes), c.timeClass) << c.minutes;
    EXPECT_FLOAT_EQ(withinHour(c.minutes), c.withinHour) << c.minutes;
  }
}

TEST(LinkMessageStats, KeepsTheRunningMeanOfTheSpeedsPerLink) {
  LinkMessageStats stats(3);
  EXPECT_FLOAT_EQ(stats.add(2, 30), 30);
  EXPECT_FLOAT_EQ(stats.add(2, 60), 45) << "a message reports its link's new mean";
  EXPECT_FLOAT_EQ(stats.add(2, 90), 60);
  EXPECT_FLOAT_EQ(stats.add(3, 10), 10);
  EXPECT_EQ(stats.count, (std::vector<std::int32_t>{0, 0, 3, 1}));
}

}  // namespace
}  // namespace qelt
