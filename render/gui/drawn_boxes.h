#pragma once

// What a measuring surface (DrawSurface::Measuring) collects instead of
// painting: the box of every stroke, fill, glyph and text drawn on it, in
// surface pixels, with the object that was being drawn. Measuring by
// drawing onto it measures with the very code that draws, so a measure and
// the page cannot disagree.

#include <QRect>

#include <vector>

struct TDrawnBox {
    int stave = -1;   // the object being drawn; -1, -1 for what belongs to
    int index = -1;   // no object (stave lines, brackets, bar numbers)
    QRect box;
};

class TDrawnBoxes {
public:
    // The boxes added from now on belong to object `index` of `stave`.
    void SetObject(int stave, int index)
    {
        stave_ = stave;
        index_ = index;
    }
    int Stave() const { return stave_; }
    int Index() const { return index_; }

    // An empty box is left out.
    void Add(const QRect& box);

    const std::vector<TDrawnBox>& Boxes() const { return boxes_; }
    // The union of every box, and of those of one object.
    QRect Bounds() const;
    QRect BoundsOf(int stave, int index) const;

private:
    std::vector<TDrawnBox> boxes_;
    int stave_ = -1;
    int index_ = -1;
};
