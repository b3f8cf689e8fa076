#include "platform/nav/nav_raster.h"

#include <Recast.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace Korvane::Platform {

namespace {

// A triangle cut by two sides of a row and two of a cell has at most seven corners. A corner a rounded,
// non-convex clip adds past the room here is dropped: it lies within rounding of the others.
constexpr int kMostCorners = 12;

struct ClipPolygon {
    std::array<float, kMostCorners * 3> xyz{};
    int count = 0;

    const float* Corner(int i) const { return xyz.data() + i * 3; }
    // The least and the greatest coordinate of the corners on `axis`; count > 0.
    std::pair<float, float> Extent(int axis) const {
        std::pair<float, float> extent(xyz[axis], xyz[axis]);
        for (int i = 1; i < count; ++i) {
            extent.first = std::min(extent.first, Corner(i)[axis]);
            extent.second = std::max(extent.second, Corner(i)[axis]);
        }
        return extent;
    }
    void Add(const float* p) {
        if (count == kMostCorners) return;
        std::copy_n(p, 3, xyz.data() + count * 3);
        ++count;
    }
};

// Cuts `in` where its `axis` coordinate is `at`: the part at or below into `low`, the part at or above into
// `high`. A corner on the cut goes to both.
void Cut(const ClipPolygon& in, int axis, float at, ClipPolygon& low, ClipPolygon& high) {
    low.count = 0;
    high.count = 0;
    std::array<float, kMostCorners> under;  // how far below the cut each corner lies; only `count` are set
    for (int i = 0; i < in.count; ++i) under[i] = at - in.Corner(i)[axis];
    for (int i = 0, previous = in.count - 1; i < in.count; previous = i++) {
        const float* from = in.Corner(previous);
        const float* to = in.Corner(i);
        if ((under[previous] >= 0) != (under[i] >= 0)) {
            const float s = under[previous] / (under[previous] - under[i]);
            const float crossing[3] = {from[0] + (to[0] - from[0]) * s, from[1] + (to[1] - from[1]) * s,
                                       from[2] + (to[2] - from[2]) * s};
            low.Add(crossing);
            high.Add(crossing);
            // A corner on the cut came in as the crossing.
            if (under[i] > 0) low.Add(to);
            if (under[i] < 0) high.Add(to);
            continue;
        }
        if (under[i] >= 0) low.Add(to);
        if (under[i] <= 0) high.Add(to);
    }
}

// The cell at `offset` from the grid's edge, held within [low, high] before the conversion: a far corner's
// quotient is no int.
int CellAt(float offset, float inverseCell, int low, int high) {
    const float cell = offset * inverseCell;
    if (!(cell > static_cast<float>(low))) return low;
    if (cell >= static_cast<float>(high)) return high;
    return static_cast<int>(cell);
}

unsigned short HeightCell(float cells, int low, int high) {
    if (!(cells > static_cast<float>(low))) return static_cast<unsigned short>(low);
    if (cells >= static_cast<float>(high)) return static_cast<unsigned short>(high);
    return static_cast<unsigned short>(cells);
}

}  // namespace

bool RasterizeTriangles(rcContext& context, const float* vertices, const int* triangles,
                        const unsigned char* areas, int triangleCount, rcHeightfield& solid,
                        int flagMergeThreshold) {
    const float cs = solid.cs;
    const float inverseCell = 1.f / solid.cs;
    const float inverseHeight = 1.f / solid.ch;
    const float* gridMin = solid.bmin;
    const float* gridMax = solid.bmax;
    const float top = gridMax[1] - gridMin[1];
    const int w = solid.width;
    const int h = solid.height;

    ClipPolygon buffers[4];
    for (int t = 0; t < triangleCount; ++t) {
        float lo[3];
        float hi[3];
        ClipPolygon* rest = &buffers[0];
        rest->count = 0;
        for (int k = 0; k < 3; ++k) rest->Add(vertices + triangles[t * 3 + k] * 3);
        bool outside = false;
        for (int axis = 0; axis < 3; ++axis) {
            lo[axis] = std::min({rest->Corner(0)[axis], rest->Corner(1)[axis], rest->Corner(2)[axis]});
            hi[axis] = std::max({rest->Corner(0)[axis], rest->Corner(1)[axis], rest->Corner(2)[axis]});
            outside = outside || lo[axis] > gridMax[axis] || hi[axis] < gridMin[axis];
        }
        if (outside) continue;

        // Rows and columns count from the grid's near edges, the geometry's least corner; past the far edges
        // (by under half a cell, the cell counts being rounded) the last cut leaves the rest out.
        const int z0 = CellAt(lo[2] - gridMin[2], inverseCell, 0, h - 1);
        const int z1 = CellAt(hi[2] - gridMin[2], inverseCell, 0, h - 1);
        ClipPolygon* row = &buffers[1];
        ClipPolygon* spare = &buffers[2];
        ClipPolygon* cell = &buffers[3];
        for (int z = z0; z <= z1; ++z) {
            Cut(*rest, 2, gridMin[2] + static_cast<float>(z) * cs + cs, *row, *spare);
            std::swap(rest, spare);
            if (row->count < 3) continue;

            const auto [minX, maxX] = row->Extent(0);
            const int x0 = CellAt(minX - gridMin[0], inverseCell, 0, w - 1);
            const int x1 = CellAt(maxX - gridMin[0], inverseCell, 0, w - 1);
            for (int x = x0; x <= x1; ++x) {
                Cut(*row, 0, gridMin[0] + static_cast<float>(x) * cs + cs, *cell, *spare);
                std::swap(row, spare);
                if (cell->count < 3) continue;

                auto [low, high] = cell->Extent(1);
                low -= gridMin[1];
                high -= gridMin[1];
                if (high < 0.f || low > top) continue;
                low = std::max(low, 0.f);
                high = std::min(high, top);
                // The span keeps at least one cell, also at the top of the column.
                const unsigned short bottom =
                    HeightCell(std::floor(low * inverseHeight), 0, RC_SPAN_MAX_HEIGHT - 1);
                const unsigned short ceiling =
                    HeightCell(std::ceil(high * inverseHeight), bottom + 1, RC_SPAN_MAX_HEIGHT);
                if (!rcAddSpan(&context, solid, x, z, bottom, ceiling, areas[t], flagMergeThreshold))
                    return false;
            }
        }
    }
    return true;
}

}  // namespace Korvane::Platform
