/*
 * Gives text objects their fonts by a one-byte slot in the score's font table, and measures glyphs
 * for placing marks. The slots in use are recounted from the texts before a font is entered, so
 * the outcome depends on the objects themselves and not on a set kept up to date elsewhere.
 * Measurements lie in one global cache indexed by slot, not by font, so a slot that receives
 * another font must have its entry reset. The favourite-font searches and the wording of lengths
 * stand apart and work only on their arguments.
 */
#include "model/fonts.h"
#include "platform/ascii.h"

#include "model/edit_transaction.h"
#include "model/font_text.h"
#include "model/frame.h"
#include "model/messages.h"
#include "model/object_kinds.h"
#include "model/services.h"
#include "model/strings.h"
#include "model/text_objects.h"
#include "model/text_utils.h"
#include "model/utilities.h"
#include "model/score_window.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <cstdio>

std::array<TFontMarks, FontTableSize> FontMarkCache{};

namespace {

constexpr int TooManyFontsId = 953;

// The font byte of a text piece or full text.
std::uint8_t* FontByteOf(TScoreObject& o)
{
    return TextBytesOf(o).font;
}

} // namespace

void CollectUsedFonts(Score& score)
{
    score.FontsInUse.clear();
    // The bar-number font counts as used even when no text refers to slot 0.
    score.FontsInUse.set(0);
    for (int s = 0; s <= score.NStaves && s <= MaxStaves; ++s) {
        TStave* st = score.Staves[s].get();
        if (!st)
            continue;
        // Objects count from 1; the bound by MaxObjects limits the loop whatever nobj says.
        for (int i = 1; i <= std::min<int>(st->nobj, MaxObjects); ++i) {
            TScoreObject& o = st->objects[i];
            const std::uint8_t* font = FontByteOf(o);
            if (font && !(TextFlagsOf(o) & ContinuationFlag))
                score.FontsInUse.set(*font);
        }
    }
}

int AddFont(Score& score, const TFont& font)
{
    CollectUsedFonts(score);
    int last = 0;
    // Looks down for the highest slot in use. When there is none, last stays 0 and a new font goes
    // to slot 1.
    for (int j = FontTableSize - 1; j >= 1; --j)
        if (score.FontsInUse.test(std::size_t(j))) {
            last = j;
            break;
        }
    // Slots up to last are only compared, so gaps are not filled: with 1, 2 and 5 in use, a font
    // equal to none of slots 1 to 5 ends in slot 6. When last is the final slot, nothing passes j
    // > last and the loop ends without a result.
    for (int j = 1; j < FontTableSize; ++j) {
        if (SameFont(score.FontTable[j], font))
            return j;
        if (j > last) {
            score.FontTable[j] = font;
            score.FontsInUse.set(std::size_t(j));
            // The slot may have been measured for a font that fell out of use.
            FontMarkCache[std::size_t(j)] = TFontMarks{};
            return j;
        }
    }
    WarningBox(LoadStr(TooManyFontsId));
    return 1;
}

void ReplaceFontInScore(Score& score, EditSession& session, const FrameSettings& settings, const TFont& oldFont,
                        const TFont& newFont)
{
    if (!settings.ScoreWindowExists)
        return;
    const int from = AddFont(score, oldFont);
    const int to = AddFont(score, newFont);
    const std::uint16_t page = session.CurrentPage();
    // Filled at the first text that changes, before its font byte is overwritten, so a call that
    // finds no match opens no edit. It lives until the function returns, and all changed texts
    // share it.
    std::optional<EditTransaction> edit;
    for (int s = 0; s <= score.NStaves && s <= MaxStaves; ++s) {
        TStave* st = score.Staves[s].get();
        if (!st)
            continue;
        for (int i = 1; i <= std::min<int>(st->nobj, MaxObjects); ++i) {
            // Unlike CollectUsedFonts, this does not skip continuation pieces: a piece whose byte
            // holds the old slot changes as its head does.
            std::uint8_t* font = FontByteOf(st->objects[i]);
            if (!font || *font != from)
                continue;
            if (!edit)
                edit.emplace(score, session, UndoScope::WholeScore(score));
            *font = std::uint8_t(to);
            // The page-level stave's texts appear on every page.
            if (s == 0 || st->pagen == page)
                edit->ChangedPage();
        }
    }
}

// ---------------------------------------------------------------------------
// Favourite fonts

namespace {

std::string LowerCase(std::string text)
{
    for (char& c : text)
        c = AsciiLower(c);
    return text;
}

} // namespace

bool FindFavouriteFont(const FrameSettings& settings, const std::string& word, TFont& font)
{
    const std::string wanted = LowerCase(word);
    for (const TFavouriteFont& favourite : settings.FavouriteFonts) {
        // The word may stand anywhere in the used-for text. An empty word is found at position 0,
        // so it matches the first slot that has a font.
        if (favourite.font.size == 0 || LowerCase(favourite.usedFor).find(wanted) == std::string::npos)
            continue;
        font = favourite.font;
        return true;
    }
    return false;
}

TFont FavouriteFontNamed(const FrameSettings& settings, const std::string& name, const TFont& otherwise)
{
    const std::string wanted = LowerCase(name);
    // The whole text must match: "title" finds "Title" but not "Title page", which
    // FindFavouriteFont would accept.
    for (const TFavouriteFont& favourite : settings.FavouriteFonts)
        if (favourite.font.size != 0 && LowerCase(favourite.usedFor) == wanted)
            return favourite.font;
    return otherwise;
}

TFont ImportTitleFont(const FrameSettings& settings)
{
    return FavouriteFontNamed(settings, "Title", TFont{"Times New Roman", 24, 0, 1});
}

TFont ImportComposerFont(const FrameSettings& settings)
{
    return FavouriteFontNamed(settings, "Composer", TFont{"Times New Roman", 12, 0, 1});
}

// ---------------------------------------------------------------------------
// Measured marks

void ClearFontMarkCache()
{
    FontMarkCache.fill(TFontMarks{});
}

TGlyphRows MeasureGlyphRows(const TFont& font, char c)
{
    TGlyphRows rows;
    const TextMetrics* metrics = GetTextMetrics();
    if (!metrics)
        return rows;
    for (int scale : {1, 3}) {
        // The bitmap grows with the font: 12 points are drawn on 32 x 64, then 36 points on 96 x
        // 192. Measuring the larger drawing gives finer print values than tripling the small ones.
        const int width = 32 * scale;
        const int height = 64 * scale;
        TFont scaled = font;
        scaled.size = font.size * scale;
        const std::vector<std::uint32_t> pixels = metrics->DrawGlyph(scaled, c, width, height);
        int first = -1;
        int last = -1;
        // A result of another size, such as an empty one, is not indexed and leaves both rows at
        // -1. In the test below the mask drops the top byte, so a pixel of any colour but pure
        // white is ink.
        if (pixels.size() == std::size_t(width) * std::size_t(height)) {
            auto rowHasInk = [&](int row) {
                for (int x = 0; x < width; ++x)
                    if ((pixels[std::size_t(row) * std::size_t(width) + std::size_t(x)] & 0xFFFFFF) != 0xFFFFFF)
                        return true;
                return false;
            };
            for (int row = 0; row < height && first < 0; ++row)
                if (rowHasInk(row))
                    first = row;
            for (int row = height - 1; row >= 0 && last < 0; --row)
                if (rowHasInk(row))
                    last = row;
        }
        if (scale == 1) {
            rows.first1 = first;
            rows.last1 = last;
        } else {
            rows.first3 = first;
            rows.last3 = last;
        }
    }
    return rows;
}

TFontMarks MeasureFontMarks(const TFont& font)
{
    const TGlyphRows dot = MeasureGlyphRows(font, '.');
    const TGlyphRows rule = MeasureGlyphRows(font, '_');
    TFontMarks marks;
    // Integer division drops the half: rows 40 to 43 give centre 41. A glyph without ink has -1
    // for both rows, hence centre -1 and thickness 1; neither is 0, so CachedMark takes them as
    // measured.
    marks.dotCentre1 = (dot.first1 + dot.last1) / 2;
    marks.dotCentre3 = (dot.first3 + dot.last3) / 2;
    marks.ruleThickness1 = rule.last1 - rule.first1 + 1;
    marks.ruleThickness3 = rule.last3 - rule.first3 + 1;
    return marks;
}

namespace {

// The cached value of one slot, measuring the slot's font when it is 0.
int CachedMark(const Score& score, int slot, int kind, std::int32_t TFontMarks::*screen, std::int32_t TFontMarks::*print)
{
    if (slot < 0 || slot >= FontTableSize)
        return 0;
    std::int32_t TFontMarks::*member = kind == 3 ? print : screen;
    TFontMarks& cached = FontMarkCache[std::size_t(slot)];
    // The whole entry is replaced, so asking later for the slot's other mark or other scale draws
    // nothing. A value that truly measures 0 looks unmeasured and is measured again at each
    // request.
    if (cached.*member == 0)
        cached = MeasureFontMarks(score.FontTable[std::size_t(slot)]);
    return cached.*member;
}

} // namespace

int FontDotCentre(const Score& score, int slot, int kind)
{
    return CachedMark(score, slot, kind, &TFontMarks::dotCentre1, &TFontMarks::dotCentre3);
}

int FontRuleThickness(const Score& score, int slot, int kind)
{
    return CachedMark(score, slot, kind, &TFontMarks::ruleThickness1, &TFontMarks::ruleThickness3);
}

void MeasureTextWithoutUnderscores(const TFont& font, const std::string& text, int& width,
                                   std::string& shortened)
{
    shortened = StripTrailingChars(text, MakeCharSet("_"));
    const TextMetrics* metrics = GetTextMetrics();
    width = metrics ? metrics->TextWidth(font, text) : 0;
}

std::string FormatMeasurement(double crotchets, std::uint8_t terminology)
{
    const char* unit = terminology == 1 ? "quarter notes" : "crotchets";
    const double whole = std::trunc(crotchets);
    const double fraction = crotchets - whole;
    char buffer[64];
    if (std::fabs(fraction) < 0.0001) {
        std::snprintf(buffer, sizeof buffer, "%.0f %s", whole, unit);
        return buffer;
    }
    struct Vulgar {
        double value;
        char sign;
    };
    static constexpr Vulgar fractions[] = {{0.5, '\xBD'}, {0.25, '\xBC'}, {0.75, '\xBE'}};
    // The tolerance absorbs rounding: 2.2495 has the fraction 0.2495, within 0.001 of 0.25, and
    // becomes "2¼". Negative lengths keep a negative fraction, match no sign and get three
    // decimals, as -1.5 gives "-1.500".
    for (const Vulgar& v : fractions)
        if (std::fabs(fraction - v.value) < 0.001) {
            // Less than one: the fraction alone ("½", not "0½").
            if (whole == 0)
                std::snprintf(buffer, sizeof buffer, "%c %s", v.sign, unit);
            else
                std::snprintf(buffer, sizeof buffer, "%.0f%c %s", whole, v.sign, unit);
            return buffer;
        }
    std::snprintf(buffer, sizeof buffer, "%1.3f %s", crotchets, unit);
    return buffer;
}
