/*
 * Collects non-empty boxes under the object set last and unites them, for all or one object;
 * without a match the result is a null rectangle.
 */
#include "render/gui/drawn_boxes.h"

void TDrawnBoxes::Add(const QRect& box)
{
    if (!box.isEmpty())
        boxes_.push_back(TDrawnBox{stave_, index_, box});
}

QRect TDrawnBoxes::Bounds() const
{
    QRect all;
    for (const TDrawnBox& b : boxes_)
        all |= b.box;
    return all;
}

QRect TDrawnBoxes::BoundsOf(int stave, int index) const
{
    QRect all;
    for (const TDrawnBox& b : boxes_)
        if (b.stave == stave && b.index == index)
            all |= b.box;
    return all;
}
