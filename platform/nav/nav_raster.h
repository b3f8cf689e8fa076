// Level triangles into the build's solid heightfield. The library's own rasterizer clips each triangle into
// fixed buffers sized for what an exact clip makes; over coordinates far larger than a cell, rounding makes a
// clip non-convex, a cut then adds corners past that size and the clip writes over the stack. This one cuts
// the same way, row by row and cell by cell, into polygons that cannot outgrow their storage.
#pragma once

struct rcHeightfield;
class rcContext;

namespace Korvane::Platform {

// Adds the spans of `triangleCount` triangles (three indices into `vertices` each, area `areas[i]`) to
// `solid`, whose grid, bounds and cell sizes are set. False when the heightfield could not take a span (out
// of memory).
bool RasterizeTriangles(rcContext& context, const float* vertices, const int* triangles,
                        const unsigned char* areas, int triangleCount, rcHeightfield& solid,
                        int flagMergeThreshold);

}  // namespace Korvane::Platform
