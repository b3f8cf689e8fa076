// The typewriter: reveals a text character by character and fires the markers embedded in it as the reveal
// reaches them. TextAnimator is the text-animation component a typewriter shares its object with: it names
// the text field the reveal fills and reports the markers.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/scene_event.h"
#include "platform/reflect/type_builder.h"
#include "platform/streams/disposable.h"
#include "platform/text/marked_text.h"

namespace Korvane::Platform {

class Text;

class TextAnimator final : public Behaviour {
public:
    // The text field the reveal fills; with none, a Text on this object.
    Ref<Text> target;
    // One call per marker ("<?name>" fires "name"), when the reveal reaches it.
    SceneEvent<std::string> onMessage;

    Text* Target() const;

    static void Reflect(TypeBuilder<TextAnimator>& type) {
        type.Field("target", &TextAnimator::target).Field("onMessage", &TextAnimator::onMessage);
    }
};

class Typewriter final : public Behaviour {
public:
    float charactersPerSecond = 30;  // zero, negative or not a number: the whole text at the first step
    bool useUnscaledTime = true;     // reveals while the game is paused

    SceneEvent<> onTextShowed;             // the whole text is shown (also after a skip)
    SceneEvent<char> onCharacterVisible;   // each character the reveal shows; a skip shows the rest silently

    // Starts revealing `textWithMarkers`; a text still being revealed is dropped (its markers not yet
    // reached never fire, and it reports no end). The reveal begins at the next frame's stream step, where
    // markers placed before the first character fire.
    void ShowText(std::string textWithMarkers);
    // Shows the rest at once: fires the markers not yet reached, in order, then onTextShowed. Nothing when
    // no text is being revealed.
    void SkipTypewriter();
    bool isShowingText() const { return _showing; }

    // What is being (or was last) shown: markers removed.
    const MarkedText& text() const { return _text; }
    int visibleCharacters() const { return _visible; }
    int totalCharacters() const { return _text.VisibleCount(); }
    // The revealed part of the shown text, tags included.
    std::string_view revealedText() const { return _text.Revealed(_visible); }

    static void Reflect(TypeBuilder<Typewriter>& type) {
        type.Field("charactersPerSecond", &Typewriter::charactersPerSecond)
            .Field("useUnscaledTime", &Typewriter::useUnscaledTime)
            .Field("onTextShowed", &Typewriter::onTextShowed)
            .Field("onCharacterVisible", &Typewriter::onCharacterVisible)
            .Method("ShowText", &Typewriter::ShowText)
            .Method("SkipTypewriter", &Typewriter::SkipTypewriter);
    }

protected:
    void OnDestroy() override;

private:
    void Step();
    // Fires the markers placed at or before the revealed count; false when a listener started another text
    // or the component died meanwhile, so the caller stops.
    bool FireReachedMarkers(unsigned run);
    void Finish(unsigned run);
    void Message(const std::string& name);

    MarkedText _text;
    int _visible = 0;
    std::size_t _nextMarker = 0;
    double _progress = 0;  // characters owed to the reveal, fractional
    bool _showing = false;
    bool _started = false;  // the first step (markers before the first character) has run
    unsigned _run = 0;      // bumped by every ShowText: a listener's restart ends the loop that called it
    Disposable _ticks;
};

}  // namespace Korvane::Platform
