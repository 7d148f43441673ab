#pragma once
// The word of the welcome view as a closed extruded-letter mesh, and the flat
// shaded, deduplicated vertex list drawn from it.

#include <QtGlobal>

#include <array>
#include <vector>

namespace Zp5d {
namespace WelcomeModel {

using Point = std::array<float, 3>;
using Triangle = std::array<quint16, 3>; // point numbers counted from 1
using Vertex = std::array<float, 6>;     // position, then normal

// The word "Zephrane": front and back faces 0.2 apart, letters 0.91 high
// centred on y = 0, counter-clockwise seen from outside.
const std::vector<Point>& points();
const std::vector<Triangle>& triangles();

struct Mesh {
    std::vector<Vertex> vertices;
    std::vector<quint16> indices;
    Point extent{};
    Point centre{};
};

// Centres the points, gives each triangle its face normal (zero for a
// triangle without area) and merges corners with equal position and normal.
Mesh build(const std::vector<Point>& points, const std::vector<Triangle>& triangles);

} // namespace WelcomeModel
} // namespace Zp5d
