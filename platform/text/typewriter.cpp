/*
 * Plays a marked text out over several frames: ShowText parses it and resets the counters, a
 * stream subscription calls Step, and Step turns elapsed time into whole characters, rewriting the
 * text field and raising events. Listeners run in the middle of that work and may start another
 * text or destroy the component. A method that calls them therefore notes _run first and stops
 * once it no longer matches. SkipTypewriter goes through the same marker and finish steps, so both
 * ways end alike.
 */
#include "platform/text/typewriter.h"

#include <cmath>

#include "platform/core/scene_object.h"
#include "platform/streams/stream.h"
#include "platform/time/time.h"
#include "platform/ui/graphic.h"

namespace Korvane::Platform {

Text* TextAnimator::Target() const {
    if (Text* text = target.Get()) return text;
    return sceneObject().GetComponent<Text>();
}

namespace {
Text* TargetOf(const Typewriter& typewriter) {
    if (auto* animator = typewriter.sceneObject().GetComponent<TextAnimator>()) return animator->Target();
    return typewriter.sceneObject().GetComponent<Text>();
}
}  // namespace

void Typewriter::ShowText(std::string textWithMarkers) {
    ++_run;
    Text* target = TargetOf(*this);
    _text = ParseMarkedText(textWithMarkers, target == nullptr || target->richText);
    _visible = 0;
    _nextMarker = 0;
    _progress = 0;
    _showing = true;
    _started = false;
    if (target != nullptr) target->text = std::string(revealedText());
    // A restart in mid-text keeps the subscription it has, so two of them never step the same
    // text.
    if (_ticks.IsDisposed()) {
        Ref<Typewriter> self(this);
        _ticks = Streams::UpdateOf(Ref<Object>(this), StreamGate::ComponentActive).Subscribe([self](const Unit&) {
            if (Typewriter* typewriter = self.Get()) typewriter->Step();
        });
    }
}

void Typewriter::SkipTypewriter() {
    if (!_showing) return;
    const unsigned run = _run;
    _started = true;
    // The count goes to the end before the markers fire, since a marker fires only once its
    // position is within the count.
    _visible = _text.VisibleCount();
    if (Text* target = TargetOf(*this)) target->text = _text.shown;
    if (!FireReachedMarkers(run)) return;
    Finish(run);
}

void Typewriter::Step() {
    if (!_showing) {
        _ticks.Dispose();
        return;
    }
    const unsigned run = _run;
    if (!_started) {
        // The first step only starts the clock: the markers in front of the first character fire here.
        _started = true;
        if (!FireReachedMarkers(run)) return;
    } else {
        const float rate = charactersPerSecond;
        if (!(rate > 0) || !std::isfinite(rate)) {
            _progress = static_cast<double>(_text.VisibleCount());
        } else {
            const float dt = useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
            // At 30 characters per second a 0.05 s frame adds 1.5: one character appears and 0.5
            // carries over.
            _progress += static_cast<double>(dt) * rate;
        }
        Text* target = TargetOf(*this);
        while (_visible < _text.VisibleCount() && _progress >= 1.0) {
            _progress -= 1.0;
            const std::size_t at = _text.visibleStarts[static_cast<std::size_t>(_visible)];
            ++_visible;
            if (target != nullptr) target->text = std::string(revealedText());
            onCharacterVisible.Invoke(_text.shown[at]);
            if (_run != run || !IsAlive()) return;
            if (!FireReachedMarkers(run)) return;
            target = TargetOf(*this);  // a listener may have changed the object
        }
    }
    if (_visible >= _text.VisibleCount()) Finish(run);
}

bool Typewriter::FireReachedMarkers(unsigned run) {
    while (_nextMarker < _text.markers.size() && _text.markers[_nextMarker].position <= _visible) {
        // A copy: a listener may start another text, which replaces the list.
        const std::string name = _text.markers[_nextMarker].name;
        // Advanced before the call: a listener that skips the text from here must not fire this
        // marker again.
        ++_nextMarker;
        Message(name);
        if (_run != run || !IsAlive()) return false;
    }
    return true;
}

void Typewriter::Finish(unsigned run) {
    // A listener may have skipped to the end meanwhile; the _showing test keeps onTextShowed to
    // one call per run.
    if (_run != run || !_showing) return;
    _showing = false;
    _progress = 0;
    // Disposed before the event, so a listener that calls ShowText gets a new subscription that
    // nothing here cancels afterwards.
    _ticks.Dispose();
    onTextShowed.Invoke();
}

void Typewriter::Message(const std::string& name) {
    if (auto* animator = sceneObject().GetComponent<TextAnimator>()) animator->onMessage.Invoke(name);
}

void Typewriter::OnDestroy() {
    _showing = false;
    _ticks.Dispose();
}

KORVANE_REGISTER_COMPONENT(TextAnimator, Behaviour);
KORVANE_REGISTER_COMPONENT(Typewriter, Behaviour);

}  // namespace Korvane::Platform
