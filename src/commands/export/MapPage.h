// The page of an exported map: the network in km at equal scale in the map area (the screens'
// squeeze of y undone), a title, the legend on the left and a scale bar in km below.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

#include "commands/export/ScreenGeometry.h"
#include "network/RoadNetwork.h"
#include "radio/BaseStations.h"

namespace qelt {

// A position on the page in points, (0, 0) at the top left.
struct PagePoint {
  double x = 0;
  double y = 0;
};

// Where the network is drawn on the 640 x 480 page, in points.
inline constexpr double mapAreaLeft = 150;
inline constexpr double mapAreaTop = 50;
inline constexpr double mapAreaRight = 630;
inline constexpr double mapAreaBottom = 440;

// Map units to page points: the nodes' box in km (widened by a few map units for the bands)
// fitted into the map area at one scale for both axes, centred, north up as on the screens.
class MapFrame {
 public:
  // nodes 1..N (index 0 unused); the projection must have a positive scale.
  MapFrame(const std::vector<Node>& nodes, const MapProjection& projection);

  PagePoint toPage(MapPoint at) const;
  double pointsPerKm() const { return pointsPerKm_; }

 private:
  MapProjection projection_;
  double kmLeft_ = 0;
  double kmTop_ = 0;
  double pointsPerKm_ = 1;
  PagePoint origin_;
};

// One legend box: its colour and the limit printed below it (empty for the last box).
struct LegendClass {
  std::uint8_t colour;
  std::string lowerLimit;
};

// What a map page shows besides the network.
struct MapDecorations {
  std::string title;
  std::string subtitle;
  std::vector<std::string> legendTitle;  // lines, the last one the unit
  std::vector<LegendClass> classes;      // from the highest class down
  std::vector<std::string> legendNotes;  // lines below the boxes
};

// The palette colour `colour` as cairo's source.
void setPaletteColour(cairo_t* cr, std::uint8_t colour);

// Paints the page black, as the screens are, and draws the title, the legend and a scale bar of
// a round number of km for `frame`.
void drawMapDecorations(cairo_t* cr, const MapFrame& frame, const MapDecorations& decorations);

// Line widths of the maps, in points: the outlines and centre lines of the traffic map, and the
// coloured lines of the message maps.
inline constexpr double outlineWidth = 0.3;
inline constexpr double messageLineWidth = 0.6;

}  // namespace qelt
