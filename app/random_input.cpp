#include "app/random_input.h"

#include <nlohmann/json.hpp>

#include "platform/input/input_script.h"

namespace Korvane::App {

namespace {
constexpr const char* kAbilityKeys[] = {"Alpha1", "Alpha2", "Alpha3"};
}  // namespace

RandomInput::RandomInput(std::uint64_t seed, int screenWidth, int screenHeight)
    : _state(seed), _width(screenWidth > 0 ? screenWidth : 1), _height(screenHeight > 0 ? screenHeight : 1) {}

// A fixed mixing function rather than a standard distribution: the lines must not change with the standard
// library the program was built with.
std::uint64_t RandomInput::NextBits() {
    std::uint64_t z = (_state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

int RandomInput::Between(int low, int high) {
    const auto span = static_cast<std::uint64_t>(high - low) + 1;
    return low + static_cast<int>(NextBits() % span);
}

double RandomInput::Signed() {
    return Between(-100, 100) / 100.0;
}

std::string RandomInput::Lines(std::int64_t firstFrame, int frames) {
    std::string out;
    for (std::int64_t frame = firstFrame; frame < firstFrame + frames; ++frame) {
        nlohmann::json line = nlohmann::json::object();
        // A release and a new press in one frame would merge into one held state and lose the press, so a
        // frame that lets go starts no new press of the same kind.
        const bool pointerReleased = frame == _pointerUpAt;
        const bool keyReleased = frame == _keyUpAt;
        if (pointerReleased) {
            line["pointer"]["down"] = false;
            _pointerUpAt = -1;
        }
        if (keyReleased) {
            line["keys"][kAbilityKeys[_heldKey]] = false;
            _keyUpAt = -1;
        }
        if (frame >= _nextAction) {
            const int roll = Between(0, 99);
            if (roll < 45) {
                // The move stick, or (less often) the aim stick; now and then let go.
                const bool aim = roll >= 30;
                const bool release = Between(0, 4) == 0;
                line["axes"][aim ? "Horizontal2" : "Horizontal"] = release ? 0.0 : Signed();
                line["axes"][aim ? "Vertical2" : "Vertical"] = release ? 0.0 : Signed();
            } else if (roll < 60) {
                line["buttons"]["Jump"] = Between(0, 1) == 1;
            } else if (roll < 70) {
                if (_keyUpAt < 0 && !keyReleased) {
                    _heldKey = Between(0, 2);
                    line["keys"][kAbilityKeys[_heldKey]] = true;
                    _keyUpAt = frame + Between(1, 3);
                }
            } else if (_pointerUpAt < 0 && !pointerReleased) {
                line["pointer"] = {
                    {"x", Between(0, _width - 1)}, {"y", Between(0, _height - 1)}, {"down", true}};
                _pointerUpAt = frame + Between(1, 4);
            }
            _nextAction = frame + Between(3, 12);
        }
        if (line.empty()) continue;
        line["frame"] = frame;
        out += line.dump();
        out += '\n';
    }
    return out;
}

bool RandomInput::FeedBefore(std::int64_t frame, std::string& error) {
    if (frame < _fedUntil) return true;
    const std::string lines = Lines(frame, kWindowFrames);
    _fedUntil = frame + kWindowFrames;
    return Platform::InputScript::LoadLines(lines, error, "--random-input");
}

}  // namespace Korvane::App
