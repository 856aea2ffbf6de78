#pragma once

// The letters of score texts as kept one-bit pictures, one table a font and
// size, so that a text is drawn by copying its letters' pictures where the
// painter would put them, with no painter and no picture of its own.
//
// A painter lays a line out by adding the letters' advances in 64ths of a
// pixel and puts each letter (without anti-aliasing) at the whole pixel at or
// left of its pen; a text measures its advances added up and rounded, half
// up. The letters are drawn without anti-aliasing but measured as the
// layout measures them (with it), and at some sizes the two advance apart:
// a face keeps both. Above 64 pixels (Qt's largest cached glyph) the
// painter fills each letter's outline at its exact pen instead, and the
// letters of such a face are not usable. That holds only while the shaper leaves the letters alone: a letter the
// face lacks goes to another face, and letters that join ("fi", "ffl")
// become one glyph. Such texts are not Plain and go to the painter; which
// pairs join is asked of the shaper once a pair and face.

#include "model/records.h"
#include "model/score.h"
#include "render/glyph_cells.h"

#include <QFont>
#include <QRawFont>

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class TextFace {
public:
    // One letter: its picture as tall as the face's line, its baseline at the
    // face's ascent, its column 0 at `left` from the pen.
    struct Letter {
        bool usable = false;              // drawn from its picture
        std::int64_t advance64 = 0;       // drawn advance in 64ths of a pixel
        std::int64_t measure64 = 0;       // measured advance in 64ths
        int width = 0;                    // measured alone, rounded as a text is
        int left = 0;
        glyphs::GlyphCell cell;           // ink runs indexed
    };

    TextFace(const QFont& drawn, const QFont& measured);
    TextFace(const TextFace&) = delete;
    TextFace& operator=(const TextFace&) = delete;

    int Height() const { return height_; }
    int Ascent() const { return ascent_; }

    // A Windows-1252 letter of the face (made on first use).
    const Letter& LetterOf(unsigned char c) const;

    // Every letter usable and no two neighbours joined by the shaper.
    bool Plain(std::string_view text) const;
    // The shaper makes one glyph of a and b, or moves b off a's advance.
    bool Joins(unsigned char a, unsigned char b) const;
    // The measured advances of a Plain text added up, in 64ths; its width as
    // the layout measures it.
    std::int64_t Advance64(std::string_view text) const;
    int Width(std::string_view text) const { return RoundedPixels(Advance64(text)); }
    static int RoundedPixels(std::int64_t advance64) { return int((advance64 + 32) >> 6); }

    // Calls place(letter, x) for each letter of a Plain text laid out as one
    // line from pen 0, x the pixel of the letter's pen.
    template <typename Place>
    void LayOut(std::string_view text, Place&& place) const
    {
        std::int64_t pen = 0;
        for (char c : text) {
            const Letter& letter = LetterOf(static_cast<unsigned char>(c));
            place(letter, int(pen >> 6));
            pen += letter.advance64;
        }
    }

private:

    QFont font_;
    QRawFont raw_;
    QFont measured_;
    QRawFont measuredRaw_;
    int height_ = 0;
    int ascent_ = 0;
    mutable std::array<std::unique_ptr<Letter>, 256> letters_;
    // Per pair of letters: 0 not asked yet, 1 apart, 2 joined.
    mutable std::vector<std::uint8_t> pairs_;
};

// The face of a score font (as ScoreQFont draws it), made on first use and
// kept until ForgetTextFaces.
const TextFace& TextFaceOf(const TFont& font);
void ForgetTextFaces();
