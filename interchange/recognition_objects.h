#pragma once

// The score objects made from recognised items, one builder per kind, on
// the staves the score builder (interchange/recognition_score.h) has laid
// out. Picture coordinates are halved (toward zero) and moved by the
// build offsets; an object's x is its stave's left end plus the value a
// builder works out. A stave that is full refuses further objects.

#include "interchange/recognition_output.h"
#include "interchange/recognition_score.h"
#include "model/records.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

// A value worked out in 64 bits, held to the range of the field it goes to:
// the picture's numbers come from outside and may be anything.
template <typename T>
T ClampedTo(std::int64_t v)
{
    return T(std::clamp<std::int64_t>(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

// The staves under construction with what the builders share.
struct BuiltStaves {
    // [0] the page-level stave, [1..n] the recognised staves.
    std::vector<std::unique_ptr<TStave>>* staves = nullptr;
    // Per stave and object: the beam id of a note (-1 none), and the
    // note's right beam count, for the beam linking.
    std::vector<std::array<std::int64_t, ObjectSlots>> beamIds;
    std::vector<std::array<std::uint8_t, ObjectSlots>> rightBeams;
    std::int32_t offsetX = 0;
    std::int32_t offsetY = 0;

    int Count() const { return int(staves->size()) - 1; }
    TStave& Stave(int s) { return *(*staves)[std::size_t(s)]; }
};

// Object limits of the builders: most refuse at 249 objects, time
// signatures, texts and curves at 250.
constexpr int BuiltObjectLimit = 249;
constexpr int BuiltObjectLimitWide = 250;

// Every kind of object for all its entries, in the order of the
// conversion: bar lines, clefs, key and time signatures, dynamics, texts,
// notes, then slurs and lyrics when the options include them.
void AddRecognisedObjects(const RecognitionOutput& output, const RecognitionBuildOptions& options,
                          BuiltStaves& built);

// Text pieces of ten characters chained from the first; x and y are the
// values before the stave's left and y are added. The font follows the
// recognised style (family in style / 4, bold and italic in style % 4) and
// height, for measuring only: the pieces use font 1.
void AddBuiltText(TStave& stave, int x, int y, const std::string& text, int style, int height, bool centred,
                  bool transposable);

// The points of a slur as a chain of Curve objects on the stave that the
// radius and the left end choose; nothing when the ends lie farther apart
// than the diameter or the stave is too full. Coordinates are page units.
void AddBuiltCurve(BuiltStaves& built, std::int64_t xa, std::int64_t ya, std::int64_t xb, std::int64_t yb,
                   std::int64_t radius);

// Joins the notes of each beam, right to left, once every object exists.
void LinkBuiltBeams(BuiltStaves& built);
