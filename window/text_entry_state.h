#pragma once

// The record of the text being typed in text mode, as the window's edit
// state holds it. What is done with it is window/text_entry.h.

#include "model/geometry_utils.h"
#include "model/score.h"

#include <cstdint>
#include <string>
#include <vector>

// Where typed text goes: onto the current stave as full texts, or onto the
// page stave (stave 0) as header or footer texts (text mode entered from
// the header or footer view).
enum class TTextPlace : std::uint8_t { Stave, Header, Footer };

// The text being typed. One score window exists at a time; its edit state
// (window/edit_state.h) holds this.
struct TTextEntry {
    std::string buffer;            // the provisional text, at most 255 bytes
    Point caret;                   // bottom-right corner of the provisional text
    Point attach;                  // where the attach line from the stave ends
    Point anchor;                  // left end of the current text line
    std::int32_t runWidth = 0;     // widths of the characters typed since the buffer emptied
    std::int32_t heldTo = 0;       // x of the last note the syllable's extender holds over (0: none)
    std::uint8_t flags = 0;        // TTextFlags: Global, Immobile, Transposable, Boxed
    TFont font;                    // the font of the text being typed
    TFont lyricFont;               // taken by the lyric sub-mode (a favourite font "for lyrics")
    TFont chordFont;               // taken by the chord-name sub-mode (one "for chords")
    std::uint8_t role = 0;         // TTextRole of the objects stored
    std::uint8_t align = 0;        // TTextAlign of the objects stored
    bool lyrics = false;           // the lyric sub-mode (the lyric button is down)
    bool chords = false;           // the chord-name sub-mode
    std::int32_t lineStartX = 0;   // caret x where the current lyric or chord-name line began
    TTextPlace place = TTextPlace::Stave;   // where stored text goes
    bool spaceHeld = false;        // the space bar is down (Tab then types a hard space)
    // The heads stored during the current lyric or chord-name line, in the
    // order they were stored (object numbers of the current stave).
    std::vector<int> session;
};
