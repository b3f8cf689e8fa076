#include <Recast.h>

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/nav/nav_raster.h"

namespace Korvane::Platform {
namespace {

struct HeightfieldDeleter {
    void operator()(rcHeightfield* h) const { rcFreeHeightField(h); }
};
using Heightfield = std::unique_ptr<rcHeightfield, HeightfieldDeleter>;

// Every span, column by column, as "x,z:min-max/area".
std::vector<std::string> Spans(const rcHeightfield& hf) {
    std::vector<std::string> out;
    for (int z = 0; z < hf.height; ++z)
        for (int x = 0; x < hf.width; ++x)
            for (const rcSpan* s = hf.spans[x + z * hf.width]; s != nullptr; s = s->next)
                out.push_back(std::to_string(x) + "," + std::to_string(z) + ":" + std::to_string(s->smin) + "-" +
                              std::to_string(s->smax) + "/" + std::to_string(s->area));
    return out;
}

struct Soup {
    std::vector<float> vertices;
    std::vector<int> triangles;
    std::vector<unsigned char> areas;
};

// Over the grid the build makes: the soup's bounds, cells rounded to the nearest as the build rounds them, so
// a triangle may pass the far edges by under half a cell.
Heightfield Rasterize(const Soup& soup, bool ours) {
    rcContext context(false);
    Heightfield hf(rcAllocHeightfield());
    const int vertexCount = static_cast<int>(soup.vertices.size() / 3);
    float bmin[3];
    float bmax[3];
    rcCalcBounds(soup.vertices.data(), vertexCount, bmin, bmax);
    const float cs = 1.f / 3;
    const auto cells = [&](int axis) { return static_cast<int>((bmax[axis] - bmin[axis]) / cs + 0.5f); };
    EXPECT_TRUE(rcCreateHeightfield(&context, *hf, cells(0), cells(2), bmin, bmax, cs, 0.2f));
    const int count = static_cast<int>(soup.areas.size());
    if (ours)
        EXPECT_TRUE(RasterizeTriangles(context, soup.vertices.data(), soup.triangles.data(), soup.areas.data(), count,
                                       *hf, 2));
    else
        EXPECT_TRUE(rcRasterizeTriangles(&context, soup.vertices.data(), vertexCount, soup.triangles.data(),
                                         soup.areas.data(), count, *hf, 2));
    return hf;
}

// Over ordinary level geometry the rasterizer is the library's, span for span: floors, slopes, slivers, corners
// on the cell lines and triangles at the grid's edges give the same solid, so every mesh built before is built
// the same.
TEST(NavRaster, GivesTheLibrarysSpansOnOrdinaryGeometry) {
    Soup soup;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> ground(-12.f, 12.f);
    std::uniform_real_distribution<float> height(-3.f, 7.f);
    for (int t = 0; t < 400; ++t) {
        for (int k = 0; k < 3; ++k) {
            soup.vertices.insert(soup.vertices.end(), {ground(random), height(random), ground(random)});
            soup.triangles.push_back(static_cast<int>(soup.vertices.size() / 3) - 1);
        }
        soup.areas.push_back(static_cast<unsigned char>(t % 3 == 0 ? RC_NULL_AREA : RC_WALKABLE_AREA));
    }
    // Corners on the cell lines (the grid runs from -12.5 to 12.5, 75 cells), and walls standing on the grid's
    // far edges, as a floor box's sides do.
    const float onLines[] = {-12.5f, 0.f, -12.5f, -11.5f, 0.f, -12.5f, -11.5f, 0.f, -11.5f,  // flat
                             12.5f,  0.f, -3.f,   12.5f,  2.f, 3.f,    12.5f,  0.f, 3.f,     // wall at far x
                             -3.f,   0.f, 12.5f,  3.f,    2.f, 12.5f,  3.f,    0.f, 12.5f};  // wall at far z
    soup.vertices.insert(soup.vertices.end(), std::begin(onLines), std::end(onLines));
    const int vertexCount = static_cast<int>(soup.vertices.size() / 3);
    for (int first = vertexCount - 9; first < vertexCount; first += 3) {
        soup.triangles.insert(soup.triangles.end(), {first, first + 1, first + 2});
        soup.areas.push_back(RC_WALKABLE_AREA);
    }

    const std::vector<std::string> library = Spans(*Rasterize(soup, false));
    ASSERT_GT(library.size(), 1000u);
    EXPECT_EQ(Spans(*Rasterize(soup, true)), library);
}

}  // namespace
}  // namespace Korvane::Platform
