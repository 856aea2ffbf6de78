#pragma once

// A score in memory with a white page image and a white print image as the
// drawing targets, the stave and note drawers installed, and helpers to look
// at the pixels drawn.

#include "draw_targets_fixture.h"

#include "render/gui/canvas.h"
#include "render/gui/dispatch.h"
#include "render/gui/draw_notes.h"
#include "render/gui/draw_staves.h"
#include "model/program_settings.h"

#include <QImage>
#include <QRect>

#include <functional>

class NotationRenderTest : public DrawTargetsTest {
protected:
    static constexpr int PageW = 400;
    static constexpr int PageH = 240;
    static constexpr int OffX = 7;    // print offsets
    static constexpr int OffY = 4;

    void SetUp() override
    {
        InstallTargets(PageW, PageH, OffX, OffY);
        InstallStaveDrawers();
        InstallNoteDrawers();
    }

    void Clear() { ClearTargets(); }

    // Stave 1 (and more), five lines at y = sy from x 20 to 380.
    TStave& MakeStave(int n, int sy, int size = 0)
    {
        TStave& s = AllocateStave(score, n);
        s.pagen = 1;
        s.lines = 5;
        s.sy = sy;
        s.minx = 20;
        s.maxx = 380;
        s.size = std::uint8_t(size);
        if (score.NStaves < n)
            score.NStaves = std::uint16_t(n);
        return s;
    }

    TScoreObject& Append(int stave, TObjectType type, int x)
    {
        TStave& s = score.Stave(stave);
        TScoreObject& o = s.objects[++s.nobj];
        ClearObject(o);
        o.typ = type;
        o.x = std::int16_t(x);
        return o;
    }

    // A note (not laid out yet) at stave position p.
    TScoreObject& AddNote(int stave, int x, int p, int d, int stem, int dots = 0)
    {
        TScoreObject& o = Append(stave, otNote, x);
        o.note.p = std::int8_t(p);
        o.note.d = std::uint8_t(d);
        o.note.s = std::uint8_t(stem);
        o.note.dots = std::uint8_t(dots);
        o.note.xautosh = 1;
        o.y = score.Stave(stave).sy - p * 4;
        return o;
    }

    TScoreObject& AddRest(int stave, int x, int p, int d, int dots = 0)
    {
        TScoreObject& o = AddNote(stave, x, p, d, stemUp, dots);
        o.note.rest = 1;
        return o;
    }

    QImage& Target() { return printing ? print_ : screen_; }

    bool Ink(const QImage& image, int x, int y) const
    {
        return image.rect().contains(x, y) && PixelColour(image, x, y) != 0xFFFFFF;
    }
    bool ScreenInk(int x, int y) const { return Ink(screen_, x, y); }
    bool PrintInk(int x, int y) const { return Ink(print_, x, y); }

    // Bounding box of every non-white pixel within the area (empty: none).
    static QRect InkBox(const QImage& image, const QRect& area)
    {
        QRect box;
        const QRect a = area.intersected(image.rect());
        for (int y = a.top(); y <= a.bottom(); ++y)
            for (int x = a.left(); x <= a.right(); ++x)
                if (PixelColour(image, x, y) != 0xFFFFFF)
                    box |= QRect(x, y, 1, 1);
        return box;
    }

    // The image that `draw` makes on fresh white targets, in the current mode.
    QImage Render(const std::function<void()>& draw)
    {
        Clear();
        draw();
        QImage result = Target().copy();
        Clear();
        return result;
    }

    QImage& screen_ = page_;   // the page image is the screen's
};
