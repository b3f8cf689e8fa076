#include "platform/random/random.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace Korvane::Platform {

namespace {

constexpr float kTwoPi = 6.28318548f;

class DefaultRandomSource final : public IRandomSource {
public:
    DefaultRandomSource() { Seed(std::random_device{}()); }

    void Seed(std::uint32_t seed) { _engine.seed(seed); }
    std::uint32_t NextUInt() override { return static_cast<std::uint32_t>(_engine()); }
    float NextFloat01() override { return static_cast<float>(NextUInt() / 4294967295.0); }

private:
    std::mt19937 _engine;
};

DefaultRandomSource& DefaultSource() {
    static DefaultRandomSource source;
    return source;
}

IRandomSource* g_testSource = nullptr;

IRandomSource& Source() {
    return g_testSource != nullptr ? *g_testSource : DefaultSource();
}

}  // namespace

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Multiply-shift maps 32 random bits onto the span without a modulo; the span fits in 32 bits.
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    const std::uint64_t offset = (static_cast<std::uint64_t>(Source().NextUInt()) * span) >> 32;
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) + static_cast<std::int64_t>(offset));
}

float Random::Range(float min, float max) {
    const float t = value();
    // Weighted sum rather than min + (max - min) * t, so t == 0 and t == 1 give the ends exactly.
    const float result = min * (1.f - t) + max * t;
    return std::clamp(result, std::min(min, max), std::max(min, max));
}

float Random::value() {
    return std::clamp(Source().NextFloat01(), 0.f, 1.f);
}

Vector2 Random::insideUnitCircle() {
    // Polar form with a square-rooted radius: uniform over the disc and a fixed number of draws, so a
    // scripted source can never make it loop.
    const float angle = value() * kTwoPi;
    const float radius = std::sqrt(value());
    return {radius * std::cos(angle), radius * std::sin(angle)};
}

Vector3 Random::onUnitSphere() {
    const float z = value() * 2.f - 1.f;
    const float angle = value() * kTwoPi;
    const float ring = std::sqrt(std::max(0.f, 1.f - z * z));
    return {ring * std::cos(angle), ring * std::sin(angle), z};
}

Vector3 Random::insideUnitSphere() {
    return onUnitSphere() * std::cbrt(value());
}

void Random::InitState(std::uint32_t seed) {
    DefaultSource().Seed(seed);
}

void Random::SetSourceForTests(IRandomSource* source) {
    g_testSource = source;
}

void Random::Reset() {
    g_testSource = nullptr;
    DefaultSource().Seed(std::random_device{}());
}

// --- ScriptedRandomSource ----------------------------------------------------------------------------------

ScriptedRandomSource::ScriptedRandomSource(std::initializer_list<double> fractions) : _queue(fractions) {}

void ScriptedRandomSource::Push(double fraction) {
    _queue.push_back(fraction);
}

void ScriptedRandomSource::PushIndex(int index, int count) {
    // The middle of the index's slot, so rounding on the way to 32 bits cannot tip it into a neighbour.
    Push(count > 0 ? (index + 0.5) / count : 0.0);
}

double ScriptedRandomSource::Pop() {
    if (_queue.empty()) {
        ++_misses;
        return 0.0;
    }
    const double fraction = _queue.front();
    _queue.pop_front();
    return std::clamp(fraction, 0.0, 1.0);
}

std::uint32_t ScriptedRandomSource::NextUInt() {
    // Rounding up makes an exact k / n land on slot k of a Range over n values.
    const double scaled = std::ceil(Pop() * 4294967296.0);
    return static_cast<std::uint32_t>(std::min(scaled, 4294967295.0));
}

float ScriptedRandomSource::NextFloat01() {
    return static_cast<float>(Pop());
}

}  // namespace Korvane::Platform
