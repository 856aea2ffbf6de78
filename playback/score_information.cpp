/*
 * Gathers counts, font use and origin texts from a score for display, and replaces entries of its
 * font table. The counting functions only read the score and return plain structures: a FontUsage
 * can be handed to FontUsageLines, FontNumberOfLine turns one of those lines back into a slot, and
 * RedefineScoreFont takes such a slot. Only this last step changes the score.
 */
#include "playback/score_information.h"

#include "layout/vertical_queries.h"
#include "model/edit_transaction.h"
#include "model/font_text.h"
#include "model/fonts.h"
#include "model/object_kinds.h"
#include "model/symbols.h"
#include "model/text_objects.h"
#include "model/utilities.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

constexpr int MostPages = 10000;
constexpr int BarNumberFontSlot = 0;
constexpr int DefaultCharset = 1;
constexpr const char* FontLineFormat = "Font %3d: %s, size %d, %s.     Usage count = %3d";         // 804
constexpr const char* CharsetFontLineFormat = "Font %3d: %s, size %d, %s (%s). Usage count = %3d"; // 8041
constexpr const char* BarNumberFontNote = "  (Bar number font)";

// A larger count takes the place of the largest so far; ties keep the
// earlier place.
void KeepLargest(int count, int place, int& largest, int& largestPlace)
{
    if (count > largest) {
        largest = count;
        largestPlace = place;
    }
}

} // namespace

FileOriginTexts FileOrigin(const TScoreSettings& settings)
{
    FileOriginTexts texts;
    texts.creator = settings.maker.empty() ? "Creator not known" : "Creator : " + settings.maker;
    texts.programVersion = "Program version: " + settings.progver;
    texts.fileVersion = settings.fileversion == 0 ? "File version not known"
                                                  : "File version : " + std::to_string(settings.fileversion);
    texts.dateStamp = settings.datestamp.empty() ? "Date stamp: none" : "Date stamp : " + settings.datestamp;
    return texts;
}

ScoreFigures CountScoreFigures(const Score& score)
{
    ScoreFigures f;
    const int last = std::min<int>(score.NStaves, MaxStaves);
    f.staves = last;
    f.systems = last > 0 ? SystemNumberOfStave(score, last) : 0;
    f.pages = score.PageCount;
    // Stave 0 counts towards the total and may hold the most objects; a missing stave counts as
    // empty.
    for (int s = 0; s <= last; ++s) {
        const TStave* st = score.Staves[s].get();
        const int count = st ? std::min<int>(st->nobj, MaxObjects) : 0;
        if (s == 0)
            f.headerFooterObjects = count;
        f.totalObjects += count;
        KeepLargest(count, s, f.mostObjects, f.mostObjectsStave);
    }
    // Staves and systems (staves not joined to the next) per page.
    std::vector<int> stavesOnPage(MostPages + 1, 0);
    std::vector<int> systemsOnPage(MostPages + 1, 0);
    // The length of the system being read. Three staves with join set, set and clear take it to 2,
    // then 3, and the clear one records 3 and starts again at 1.
    int run = 1;
    for (int s = 1; s <= last; ++s) {
        const TStave* st = score.Staves[s].get();
        if (!st)
            continue;
        if (st->join) {
            ++run;
        } else {
            f.mostStavesPerSystem = std::max(f.mostStavesPerSystem, run);
            run = 1;
        }
        if (st->pagen >= 1 && st->pagen <= MostPages) {
            ++stavesOnPage[st->pagen];
            // A system is counted on the page of its last stave, the one not joined onward.
            if (!st->join)
                ++systemsOnPage[st->pagen];
        }
    }
    for (int page = 1; page <= MostPages; ++page) {
        KeepLargest(stavesOnPage[std::size_t(page)], page, f.mostStavesOnPage, f.mostStavesPage);
        KeepLargest(systemsOnPage[std::size_t(page)], page, f.mostSystemsOnPage, f.mostSystemsPage);
    }
    return f;
}

std::int64_t EstimatedFileKb(std::int64_t totalObjects, int fontsUsed, int staves)
{
    const std::int64_t bytes = 591 + 82 * totalObjects + 70 * std::int64_t(fontsUsed) + 128 * std::int64_t(staves);
    // 1000 objects, 3 fonts and 10 staves give 591 + 82000 + 210 + 1280 = 84081 bytes, which is 82
    // whole kilobytes and so 83; an exact multiple of 1024 also goes up by one.
    return bytes / 1024 + 1;
}

int FontUsage::UsedCount() const
{
    return int(used.count());
}

FontUsage CountFontUsage(const Score& score)
{
    FontUsage usage;
    // These two slots are listed even when no text uses them, then with a count of 0.
    usage.used.set(0);
    usage.used.set(1);
    for (int s = 0; s <= score.NStaves && s <= MaxStaves; ++s) {
        TStave* st = score.Staves[s].get();
        if (!st)
            continue;
        for (int i = 1; i <= std::min<int>(st->nobj, MaxObjects); ++i) {
            TScoreObject& o = st->objects[i];
            // A text in several pieces counts once, by its head.
            if (!IsTextPieceType(o.typ) || IsContinuationPiece(o))
                continue;
            const std::uint8_t* font = TextBytesOf(o).font;
            if (!font)
                continue;
            usage.used.set(*font);
            ++usage.counts[*font];
        }
    }
    return usage;
}

std::vector<std::string> FontUsageLines(const Score& score, const FontUsage& usage, bool plain)
{
    std::vector<std::string> lines;
    for (int slot = 0; slot < FontTableSize; ++slot) {
        if (!usage.used.test(std::size_t(slot)))
            continue;
        const TFont& font = score.FontTable[std::size_t(slot)];
        const int count = usage.counts[std::size_t(slot)];
        const std::string styles = FontStyleNames(font.style);
        if (plain || font.charset == DefaultCharset) {
            // FontNumberOfLine reads the slot back from this form, so the number must stay the
            // second word, before the first colon.
            std::string line = StringPrintf(FontLineFormat, slot, font.name.c_str(), font.size, styles.c_str(), count);
            if (!plain && slot == BarNumberFontSlot)
                line += BarNumberFontNote;
            lines.push_back(std::move(line));
        } else {
            lines.push_back(StringPrintf(CharsetFontLineFormat, slot, font.name.c_str(), font.size, styles.c_str(),
                                         CharsetName(font.charset).c_str(), count));
        }
    }
    return lines;
}

// For "Font  12: Name, size 10" the text before the colon is "Font  12"; cutting at the blank
// after the first word and trimming leaves "12". A single word before the colon leaves nothing and
// gives -1. Colons further on do no harm, as only the first is looked for.
int FontNumberOfLine(const std::string& line)
{
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos)
        return -1;
    std::string head = line.substr(0, colon);
    const std::size_t word = head.find_first_not_of(' ');
    if (word == std::string::npos)
        return -1;
    const std::size_t blank = head.find(' ', word);
    head = blank == std::string::npos ? std::string() : head.substr(blank);
    const std::size_t first = head.find_first_not_of(' ');
    const std::size_t end = head.find_last_not_of(' ');
    if (first == std::string::npos)
        return -1;
    const std::string digits = head.substr(first, end - first + 1);
    char* rest = nullptr;
    const long number = std::strtol(digits.c_str(), &rest, 10);
    // Text after the digits, as in 12x, leaves rest short of the end and is refused; a number too
    // large for long comes back as the largest long and fails the range test.
    if (digits.empty() || *rest != '\0' || number < 0 || number >= FontTableSize)
        return -1;
    return int(number);
}

std::string SpacingName(int spacing)
{
    static const char* const names[] = {"Very close", "Close", "Normal", "Wide", "Very wide"};
    return spacing >= 1 && spacing <= 5 ? names[spacing - 1] : "";
}

std::string PulseName(int pulse, std::uint8_t terminology)
{
    // Pulse 1 asks for duration 0 and pulse 8 for duration 7.
    return pulse >= 1 && pulse <= 8 ? DurationName(pulse - 1, terminology) : "";
}

bool RedefineScoreFont(Score& score, EditSession& session, int slot, const TFont& font)
{
    if (slot < 0 || slot >= FontTableSize)
        return false;
    TFont& entry = score.FontTable[std::size_t(slot)];
    // An equal font returns before the transaction opens, so the score is not marked as modified.
    if (entry.name == font.name && entry.size == font.size && entry.style == font.style &&
        entry.charset == font.charset)
        return false;
    // The font table is not part of the undo records.
    EditTransaction edit(score, session, UndoScope::None());
    entry = font;
    // Cached measures may belong to the old font, so they go once the slot holds the new one.
    ClearFontMarkCache();
    edit.ChangedPage();
    return true;
}
