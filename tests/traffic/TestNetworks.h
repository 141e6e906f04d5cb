// Random test networks for the route search: kinds chosen to provoke ties, huge labels,
// unreachable nodes, replaced node pairs and missing links.
#pragma once

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace qelt::testing {

// A network with one cost per link, arrays 1-based with index 0 holding 0.
struct TestNetwork {
  int nodeCount = 0;
  std::vector<int> from = {0};
  std::vector<int> to = {0};
  std::vector<float> costs = {0};

  void addLink(int a, int b, float cost) {
    from.push_back(a);
    to.push_back(b);
    costs.push_back(cost);
  }
};

enum class NetworkKind {
  smallIntegerCosts,  // costs 1..3: many equal labels
  largeLabels,        // long chains of costs near 32000 and 0.01 links both ways: labels past 2^18
  unreachableNodes,   // a quarter of the nodes has no in-links, some none at all
  replacedPairs,      // most node pairs given twice, the later link often dearer or of cost 0
  floatCosts,         // random real costs from 0.01 to 10
};

inline std::string kindName(NetworkKind kind) {
  switch (kind) {
    case NetworkKind::smallIntegerCosts:
      return "smallIntegerCosts";
    case NetworkKind::largeLabels:
      return "largeLabels";
    case NetworkKind::unreachableNodes:
      return "unreachableNodes";
    case NetworkKind::replacedPairs:
      return "replacedPairs";
    case NetworkKind::floatCosts:
      return "floatCosts";
  }
  return "?";
}

inline TestNetwork makeTestNetwork(NetworkKind kind, std::uint32_t seed) {
  std::mt19937 random(seed);
  auto below = [&random](int n) {
    return static_cast<int>(random() % static_cast<std::uint32_t>(n));
  };
  auto uniform = [&random] { return static_cast<float>(random() >> 8) * 0x1p-24f; };
  TestNetwork net;
  switch (kind) {
    case NetworkKind::smallIntegerCosts: {
      net.nodeCount = 40;
      for (int i = 0; i < 160; ++i)
        net.addLink(1 + below(40), 1 + below(40), static_cast<float>(1 + below(3)));
      break;
    }
    case NetworkKind::largeLabels: {
      // A chain both ways with short chords, so that routes take many links.
      net.nodeCount = 150;
      for (int a = 1; a < 150; ++a) {
        net.addLink(a, a + 1, 32000.0f - static_cast<float>(below(3)) * 0.5f);
        net.addLink(a + 1, a, 32000.0f);
      }
      for (int i = 0; i < 60; ++i) {
        const int a = 1 + below(146);
        const int b = a + 1 + below(3);
        if (below(2) == 0) {
          net.addLink(a, b, 0.01f);
          net.addLink(b, a, 0.01f);
        } else {
          const float cost = 31990.0f + static_cast<float>(below(20));
          if (below(2) == 0) {
            net.addLink(a, b, cost);
          } else {
            net.addLink(b, a, cost);
          }
        }
      }
      break;
    }
    case NetworkKind::unreachableNodes: {
      net.nodeCount = 48;
      for (int i = 0; i < 150; ++i) {
        const int a = 1 + below(48);
        const int b = 1 + below(36);  // nodes 37..48 are never reached from elsewhere
        net.addLink(a, b, static_cast<float>(1 + below(4)));
      }
      break;
    }
    case NetworkKind::replacedPairs: {
      net.nodeCount = 30;
      std::vector<std::pair<int, int>> pairs;
      for (int i = 0; i < 90; ++i) pairs.emplace_back(1 + below(30), 1 + below(30));
      for (const auto& [a, b] : pairs) net.addLink(a, b, static_cast<float>(1 + below(2)));
      for (const auto& [a, b] : pairs) {
        if (below(3) == 0) continue;
        net.addLink(a, b, below(4) == 0 ? 0.0f : static_cast<float>(2 + below(5)));
      }
      break;
    }
    case NetworkKind::floatCosts: {
      net.nodeCount = 60;
      for (int i = 0; i < 300; ++i)
        net.addLink(1 + below(60), 1 + below(60), 0.01f + 9.99f * uniform());
      break;
    }
  }
  return net;
}

inline void PrintTo(NetworkKind kind, std::ostream* out) {
  *out << kindName(kind);
}

inline const std::vector<NetworkKind> kAllKinds = {
    NetworkKind::smallIntegerCosts, NetworkKind::largeLabels, NetworkKind::unreachableNodes,
    NetworkKind::replacedPairs, NetworkKind::floatCosts};

}  // namespace qelt::testing
