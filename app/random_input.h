// Seeded random play for soaks and players' bug reports: the move and aim sticks, the fire button, the
// ability keys and pointer taps at random screen points, written as scripted-input lines. The same seed gives
// the same lines frame for frame, so a run with the seed replays what the tester saw.
#pragma once

#include <cstdint>
#include <string>

namespace Korvane::App {

class RandomInput final {
public:
    // The screen bounds the taps; the seed alone decides everything else.
    RandomInput(std::uint64_t seed, int screenWidth, int screenHeight);

    // Script lines (JSON lines) for the frames [firstFrame, firstFrame + frames). Consecutive windows join up
    // into one stream: a tap or key press held across the end of one window is let go in the next.
    std::string Lines(std::int64_t firstFrame, int frames);

    // Call before every frame with the number that frame will have: when the lines given so far are used up,
    // loads the next window into the scripted feed. False with `error` when the feed refuses the lines.
    bool FeedBefore(std::int64_t frame, std::string& error);

    // Frames per window that FeedBefore loads: short enough that the feed holds little, long enough that a
    // window load is rare.
    static constexpr int kWindowFrames = 600;

private:
    std::uint64_t NextBits();
    int Between(int low, int high);  // inclusive
    double Signed();                 // -1 .. 1 in steps of 0.01

    std::uint64_t _state;
    int _width;
    int _height;
    std::int64_t _nextAction = 1;
    std::int64_t _pointerUpAt = -1;
    std::int64_t _keyUpAt = -1;
    int _heldKey = 0;
    std::int64_t _fedUntil = 0;  // first frame no window has covered yet
};

}  // namespace Korvane::App
