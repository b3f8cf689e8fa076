// The engine's one random stream. Game code draws through the static facade; tests swap the source to force
// a given skip, spawn point or pitch, or seed the default stream for a repeatable run. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>

#include "platform/math/math_types.h"

namespace Korvane::Platform {

// Where the numbers come from. NextUInt is uniform over the full 32-bit range; NextFloat01 over [0, 1].
class IRandomSource {
public:
    virtual ~IRandomSource() = default;
    virtual std::uint32_t NextUInt() = 0;
    virtual float NextFloat01() = 0;
};

class Random final {
public:
    Random() = delete;

    // Uniform in [minInclusive, maxExclusive); minInclusive when maxExclusive <= minInclusive.
    // A range "from a to b inclusive" is Range(a, b + 1).
    static int Range(int minInclusive, int maxExclusive);
    // Uniform between min and max, both ends included. With max < min the result lies between them too;
    // ordering the two is the caller's business.
    static float Range(float min, float max);
    static float value();  // [0, 1], both ends included
    static Vector3 insideUnitSphere();
    static Vector2 insideUnitCircle();
    static Vector3 onUnitSphere();

    // Reseeds the default stream; a test source, while set, is not affected.
    static void InitState(std::uint32_t seed);
    // Draws from source instead of the default stream until called again; nullptr restores the default.
    // The caller keeps the source alive while it is set.
    static void SetSourceForTests(IRandomSource* source);
    // Back to the default stream with a fresh seed from the device, no test source. For engine resets.
    static void Reset();
};

// A source that plays back queued fractions in [0, 1], for tests. NextFloat01 returns the fraction; NextUInt
// maps it onto the 32-bit range so that Random::Range(min, max) gives min + floor(fraction * (max - min)),
// capped at max - 1. An empty queue yields 0 and counts the miss.
class ScriptedRandomSource final : public IRandomSource {
public:
    ScriptedRandomSource() = default;
    ScriptedRandomSource(std::initializer_list<double> fractions);

    void Push(double fraction);
    // Queues the fraction that makes the next Random::Range(0, count) return index.
    void PushIndex(int index, int count);
    int Remaining() const { return static_cast<int>(_queue.size()); }
    int Misses() const { return _misses; }

    std::uint32_t NextUInt() override;
    float NextFloat01() override;

private:
    double Pop();

    std::deque<double> _queue;
    int _misses = 0;
};

}  // namespace Korvane::Platform
