#pragma once

// What each object type is and does in the engine: one entry per type,
// found by ObjectKind(type). The entries live with their family, one file
// each: notes and rests (kind_notes.cpp), signatures and clefs
// (kind_signatures.cpp), bar lines (kind_barlines.cpp), lines and hairpins
// (kind_lines.cpp), curves (kind_curves.cpp), texts (kind_texts.cpp), shapes
// (kind_shapes.cpp) and symbols (kind_symbols.cpp). A rule that differs by
// type is a field here, filled in by the kinds it concerns; an empty field
// means the common behaviour its comment names. Drawing keeps its own table
// indexed by the same type (render/gui/dispatch.h).

#include "model/geometry_utils.h"
#include "model/score.h"

#include <cstdint>

// The text bytes of a text object: its flags (TTextFlag bits), the link to
// the next piece of its chain and its font.
struct TTextBytes {
    std::uint8_t* flags;
    std::uint8_t* link;
    std::uint8_t* font;
};

struct TObjectKind {
    TObjectType type = otNothing;
    const char* name = "";     // as the user sees it
    const char* keyword = "";  // as the text score file names it

    // Packing. Whether packing keeps an object that lies on the page
    // (empty: kept), and what it undoes when it drops one; the repair of its links to other objects of the stave
    // after a load or an edit, object `index` of `count`; the object's own
    // flag bytes made to agree with its attributes; its links renumbered
    // through map (old index to new) after sorting.
    bool (*keptByPacking)(const TStave& stave, const TScoreObject& object) = nullptr;
    // Packing drops object `index` of stave s: partners elsewhere forget it.
    void (*dropLinks)(int s, int index) = nullptr;
    void (*repairLinks)(int s, TStave& stave, int index, int count) = nullptr;
    void (*syncFlags)(TStave& stave, TScoreObject& object) = nullptr;
    void (*renumberLinks)(TScoreObject& object, const std::uint8_t* map) = nullptr;
    // The duplicate check: the type data of two objects of this type at the
    // same place agree. Empty: no object of the type is ever a duplicate.
    bool (*sameData)(const TScoreObject& a, const TScoreObject& b) = nullptr;

    // Text objects: their text bytes. Empty for every other type.
    TTextBytes (*textBytes)(TScoreObject& object) = nullptr;

    // Pointing: how far a point is from the object (FarDistance when it
    // cannot be picked). Empty: the distance to its x and y, along the axes.
    int (*distance)(const Point& point, const TScoreObject& object) = nullptr;
};

// The entry of a type; a value outside the types gets Nothing's entry.
const TObjectKind& ObjectKind(int type);

// The text bytes of any object; all null for objects that hold no text.
TTextBytes TextBytesOf(TScoreObject& object);
