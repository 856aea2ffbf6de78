// The score of a scanned page. The engine measures in picture pixels; the
// score is built at half that scale, moved so that the music starts at the
// left margin, and finally scaled across by 64 / the largest stave size so
// that the largest stave is a normal one. The page is the user's default
// paper, turned to landscape or with a smaller stave when the music is
// wider than the portrait page allows.
#include "interchange/recognition_score.h"

#include "files/binary_format.h"
#include "interchange/recognition_objects.h"
#include "model/messages.h"
#include "model/number_utils.h"
#include "model/strings.h"
#include "model/utilities.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <stdexcept>

namespace {

// String numbers of the page-fit question.
enum : int {
    sidFitsOnlyLandscape = 5090,
    sidReduceOrLandscape = 5091,
    sidFitsNeither = 5092,
    sidSelectLandscape = 5093,
    sidBothCompressed = 5094,
    // This text and sidReduceLandscape go through Formatted with a percentage, so each needs
    // exactly one floating-point conversion; the other strings are shown as loaded.
    sidReducePortrait = 5095,
    sidReduceLandscape = 5097,
};

constexpr int DefaultDpi = 300;

// Inches to whole thousandths, so 8.27 becomes 8270 and page room is compared in integers.
std::int64_t Thousandths(double inches) { return RoundHalfEven(inches * 1000); }

// The format must take a single double. A result longer than 255 characters is cut off.
std::string Formatted(const std::string& format, double value)
{
    char text[256];
    std::snprintf(text, sizeof text, format.c_str(), value);
    return text;
}

// The resolution of the DPI box: 300 when it is not a number.
std::int64_t DpiOf(const std::string& text)
{
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // An empty box gives 0, which BuildRecognisedScore refuses, whereas other text that is no
    // number falls back to 300.
    if (text.empty())
        return 0;
    // Parsing must use up the whole text, so "300x" and a number too large for 64 bits both give
    // the default.
    if (error != std::errc() || end != text.data() + text.size())
        return DefaultDpi;
    return value;
}

// Every note's stave, its chord's stave moved by the note's offset, lies
// among the recognised staves.
bool NoteStavesInside(const RecognitionOutput& out)
{
    for (int n = 1; n <= out.notes.count(); ++n) {
        const MroNote& note = out.notes[n];
        // The sum is made in 64 bits so that a wild offset cannot overflow before it is compared
        // with the stave count.
        const std::int64_t s = std::int64_t(out.bars[out.chords[note.chord].bar].stave) + note.staveOffset;
        if (s < 1 || s > out.staves.count())
            return false;
    }
    return true;
}

// The bounds of the music in picture pixels, before halving. leftMost starts at the largest 32-bit
// value so that the first system always replaces it.
struct Extents {
    std::int64_t leftMost = std::numeric_limits<std::int32_t>::max();
    std::int64_t rightMost = 0;
    std::int64_t wide = 0;
    std::int64_t top1 = 0;
    std::int64_t maxSize = 0;
};

Extents MeasureExtents(const RecognitionOutput& out)
{
    Extents e;
    for (int s = 1; s <= out.systems.count(); ++s) {
        const MroSystem& system = out.systems[s];
        e.rightMost = std::max<std::int64_t>(e.rightMost, std::int64_t(system.left) + system.width);
        e.leftMost = std::min<std::int64_t>(e.leftMost, system.left);
    }
    // Three percent is added to the right edge as slack: 2000 becomes 2060.
    e.wide = RoundHalfEven(double(e.rightMost) * 1.03);
    e.top1 = out.systems.count() > 0 ? out.systems[1].top : 0;
    for (int s = 1; s <= out.staves.count(); ++s)
        e.maxSize = std::max<std::int64_t>(e.maxSize, out.staves[s].size);
    return e;
}

// Page measures in thousandths of an inch, the unit in which the stave size is also held until it
// is stored.
struct PaperInThousandths {
    std::int64_t width, height, top, bottom, left, right;
};

// The page and the stave size for music needing the given width, asking
// when it does not fit the portrait page. False when no stave size is
// left.
bool ChoosePageOrientation(const PaperInThousandths& paper, std::int64_t needed, std::int64_t& size,
                           const RecognitionBuildOptions& options, PageFitAsker& asker, bool& landscape)
{
    const std::int64_t portraitRoom = paper.width - paper.left - paper.right;
    // On a turned page the top and bottom margins lie at the sides, so they are what is taken off
    // the paper's height here.
    const std::int64_t landscapeRoom = paper.height - paper.top - paper.bottom;
    landscape = false;
    // Music that fits, or has no width, raises no question. The size is still checked, as a very
    // small spacing can round it to 0.
    if (portraitRoom >= needed || needed <= 0)
        return size > 0;

    auto percentOff = [needed](std::int64_t room) { return 100.0 - double(room) * 100.0 / double(needed); };
    // The size times the room over the width needed, cut to a whole number.
    auto reduced = [needed](std::int64_t size, std::int64_t room) {
        // With 8344 needed and 7500 available, a size of 267 gives 239.99 and is cut to 239, so
        // rounding never makes the music too wide again. The clamp keeps the value within what the
        // 64-bit conversion can hold.
        return std::int64_t(std::clamp(std::trunc(double(size) * double(room) / double(needed)), -1e15, 1e15));
    };
    PageFitQuestion question;
    // Decides both the wording of the question and whether choosing landscape costs any stave
    // size.
    question.landscapeFits = landscapeRoom > needed;
    question.okText = Formatted(LoadStr(sidReducePortrait), percentOff(portraitRoom));
    if (question.landscapeFits) {
        question.label1 = LoadStr(sidFitsOnlyLandscape);
        question.label2 = LoadStr(sidReduceOrLandscape);
        question.otherText = LoadStr(sidSelectLandscape);
    } else {
        question.label1 = LoadStr(sidFitsNeither);
        question.label2 = LoadStr(sidBothCompressed);
        question.otherText = Formatted(LoadStr(sidReduceLandscape), percentOff(landscapeRoom));
    }
    if (asker.AskPageFit(question) == pfOK) {
        // Portrait was chosen, and it is known to be too narrow, so the staves always shrink here.
        size = reduced(size, portraitRoom);
        if (size <= 0)
            return false;
        // The new size is announced only when landscape would have kept the full size. A size of
        // 239 reads as 0.239" or 6.1mm.
        if (question.landscapeFits) {
            if (options.measureUnits == 0)
                InformationBox(Formatted("Stave size set to %0.3f", double(size) / 1000) + "\"");
            else
                InformationBox(Formatted("Stave size set to %0.1fmm", double(size) / 1000 * 25.4));
        }
    } else {
        // Landscape keeps the stave size when the music fits there; otherwise the size shrinks to
        // the landscape room.
        landscape = true;
        if (!question.landscapeFits)
            size = reduced(size, landscapeRoom);
    }
    return size > 0;
}

// Fits the music onto the default paper: the page, the stave size and the
// offsets of the build. False when the output gives nothing to fit.
bool FitScannedPage(const Extents& e, std::int64_t dpi, std::int64_t spacing, const RecognitionBuildOptions& options,
                    PageFitAsker& asker, RecognitionPageFit& fit)
{
    // Four line spaces in thousandths of an inch. A spacing of 20480 is 20 pixels, which at 300
    // dpi gives 80 / 300 * 1000, rounded to 267.
    const double s0 = double(RoundHalfEven(double(spacing) / 1024 * 4 / double(dpi) * 1000));
    // Edges at half scale with 10 units of slack on either side. A leftMost of 100 gives 40, and a
    // wide of 2060 gives 1040.
    const std::int64_t left = e.leftMost / 2 - 10;
    const std::int64_t right = e.wide / 2 + 10;
    // Every 32 units across take one s0, so 1000 units at an s0 of 267 need 8344 thousandths of an
    // inch.
    const std::int64_t needed = RoundHalfEven(double(right - left) / 32 * s0);
    // s0 stands for a stave of size 64, so the result is in proportion to the largest stave: a
    // maxSize of 48 with an s0 of 267 gives 200.
    std::int64_t size = RoundHalfEven(s0 * double(e.maxSize) / 64);

    const TPageRecord& d = options.defaultPage;
    const PaperInThousandths paper{Thousandths(d.width),   Thousandths(d.height),     Thousandths(d.topMargin),
                                   Thousandths(d.bottomMargin), Thousandths(d.leftMargin), Thousandths(d.rightMargin)};
    bool landscape = false;
    if (!ChoosePageOrientation(paper, needed, size, options, asker, landscape))
        return false;

    // Turning the page swaps width with height and moves each margin with its edge: the old top
    // becomes the left and the old right becomes the top. The room across then equals the
    // landscapeRoom that was tested.
    PaperInThousandths chosen = paper;
    if (landscape)
        chosen = {paper.height, paper.width, paper.right, paper.left, paper.top, paper.bottom};
    fit.page = TPageRecord{};
    fit.page.width = double(chosen.width) / 1000;
    fit.page.height = double(chosen.height) / 1000;
    fit.page.topMargin = double(chosen.top) / 1000;
    fit.page.bottomMargin = double(chosen.bottom) / 1000;
    fit.page.leftMargin = double(chosen.left) / 1000;
    fit.page.rightMargin = double(chosen.right) / 1000;
    fit.page.facing = 1;
    fit.page.landscape = landscape ? 1 : 0;
    fit.landscape = landscape;
    fit.staveSize = ClampedTo<std::int32_t>(size);

    // Puts the leftmost system 10 units in: with left at 40, a pixel x of 100 becomes 50 - 40 =
    // 10.
    fit.offsetX = ClampedTo<std::int32_t>(-left);
    // The top margin in units of 32 to the stave size: 500 at a size of 267 gives -60. The
    // division is sound because ChoosePageOrientation returns true only for a size above 0.
    std::int64_t offsetY = -RoundHalfEven(double(chosen.top) / double(size) * 32);
    // Limits the upward shift to a quarter of the first system's top. With top1 at 100 the limit
    // is 25, so -60 becomes -25, and the final 16 makes it -9.
    const std::int64_t top = e.top1 / 2 / 2;
    if (top + offsetY < 0)
        offsetY = -top;
    fit.offsetY = ClampedTo<std::int32_t>(offsetY + 16);
    return true;
}

// Wipes the whole stave to zero bytes and then resets object 0, in that order because the wipe
// would undo the reset. TStave must stay plain data: a member owning memory would be corrupted by
// this.
std::unique_ptr<TStave> ZeroStave()
{
    auto stave = std::make_unique<TStave>();
    std::memset(static_cast<void*>(stave.get()), 0, sizeof(TStave));
    ClearObject(stave->objects[0]);
    return stave;
}

// Fills in one stave's position and flags from its row, in half-scale units. The x values are not
// yet scaled by the stave size; BuildRecognisedScore does that after the objects are added.
void BuildStave(const RecognitionOutput& out, int i, std::int64_t maxSize, const RecognitionPageFit& fit, TStave& st)
{
    const MroStave& stave = out.staves[i];
    // True when the next row belongs to the same system, so the last stave of a system is neither
    // joined nor braced to the system below.
    const bool same = i < out.staves.count() && out.staves[i + 1].system == stave.system;
    const std::int64_t y = stave.top / 2 + std::int64_t(fit.offsetY);
    st.sy = ClampedTo<std::int32_t>(y);
    st.miny = ClampedTo<std::int32_t>(y - 32);
    st.maxy = ClampedTo<std::int32_t>(y + 32);
    st.join = same;
    st.brace = stave.joinedToBelow && same;
    st.minx = ClampedTo<std::int16_t>(stave.left / 2 + std::int64_t(fit.offsetX));
    st.maxx = ClampedTo<std::int16_t>((std::int64_t(stave.left) + stave.width) / 2 + fit.offsetX);
    // Four fifths of the largest size, rounded to nearest: 64 gives 51, so a stave of 52 gets size
    // 0 and one of 51 gets size 1.
    const std::int64_t fourFifths = (maxSize * 4 + 2) / 5;
    st.size = stave.size > fourFifths ? 0 : 1;
    st.pagen = 1;
}

std::int16_t ScaledX(std::int64_t x, double factor) { return ClampedTo<std::int16_t>(RoundHalfEven(double(x) * factor)); }

} // namespace

// Checks the tables, fits the page, builds the staves and their objects, then scales across and
// links beams. The score is emptied first, and on false it holds no staves, though its fit may be
// partly filled.
bool BuildRecognisedScore(const RecognitionOutput& out, const RecognitionBuildOptions& options, PageFitAsker& asker,
                          RecognisedScore& score)
{
    score = RecognisedScore{};
    const int count = out.staves.count();
    const std::int64_t dpi = DpiOf(options.dpiText);
    // The order matters: the page count is tested before row 1 is read. Spacing and dpi must be
    // positive since the page fit scales by one and divides by the other.
    if (out.pages.count() < 1 || count < 1 || dpi <= 0 || out.pages[1].spacing <= 0 || !NoteStavesInside(out))
        return false;
    const Extents extents = MeasureExtents(out);
    // The largest size later divides 64, so 0 cannot go on.
    if (extents.maxSize <= 0)
        return false;
    if (!FitScannedPage(extents, dpi, out.pages[1].spacing, options, asker, score.fit))
        return false;

    // An invisible stave 0 comes first so that score.staves[i] matches row i of out.staves.
    score.staves.push_back(ZeroStave());
    score.staves[0]->invisible = 1;
    for (int i = 1; i <= count; ++i) {
        score.staves.push_back(ZeroStave());
        BuildStave(out, i, extents.maxSize, score.fit, *score.staves.back());
    }

    BuiltStaves built;
    built.staves = &score.staves;
    std::array<std::int64_t, ObjectSlots> noBeams;
    // -1 marks a slot without a beam. The beam tables have count + 1 entries so that they too are
    // indexed by stave number.
    noBeams.fill(-1);
    built.beamIds.assign(std::size_t(count) + 1, noBeams);
    built.rightBeams.assign(std::size_t(count) + 1, {});
    built.offsetX = score.fit.offsetX;
    built.offsetY = score.fit.offsetY;
    AddRecognisedObjects(out, options, built);

    // Only x values are scaled. With a largest size of 48 the factor is 1.333, so an x of 90
    // becomes 120. This must follow AddRecognisedObjects, whose objects are placed with the
    // unscaled offsets.
    const double factor = 64.0 / double(extents.maxSize);
    for (int i = 1; i <= count; ++i) {
        TStave& st = *score.staves[std::size_t(i)];
        st.minx = ScaledX(st.minx, factor);
        st.maxx = ScaledX(st.maxx, factor);
        for (int k = 1; k <= st.nobj; ++k)
            st.objects[k].x = ScaledX(st.objects[k].x, factor);
    }
    // Runs last, once every object has its final x.
    LinkBuiltBeams(built);
    return true;
}

// Reads the file, builds the score and writes it to the folder. Each failure shows one error box
// and returns its text in the result.
RecognitionBuildResult ConvertRecognitionOutput(const std::string& mroPath, const RecognitionBuildOptions& options,
                                                RecognitionOutput& output, PageFitAsker& asker,
                                                RecognitionReadWatcher* watcher)
{
    // Cleared before the first check, so that an early failure leaves no rows of an earlier page.
    output.Clear();
    RecognitionBuildResult result;
    std::error_code error;
    // The error code overload does not throw; a missing file, a folder or a failed query all give
    // false.
    if (!std::filesystem::is_regular_file(mroPath, error)) {
        result.error = RecognitionMissingText;
        ErrorBox(result.error);
        return result;
    }
    std::string reason;
    // The score is built only if the status is Read. A build that is refused, even for a stave
    // size reduced to 0, is reported with the same text as a damaged file.
    const MroReadStatus status = ReadRecognitionOutput(mroPath, output, watcher, &reason);
    RecognisedScore score;
    if (status == MroReadStatus::Unreadable) {
        result.error = std::string(RecognitionMissingText) + "\n\n" + reason;
    } else if (status == MroReadStatus::Damaged || !BuildRecognisedScore(output, options, asker, score)) {
        result.error = RecognitionDamagedText;
    }
    if (!result.error.empty()) {
        ErrorBox(result.error);
        return result;
    }

    std::string folder = options.folder;
    // Strips trailing slashes, so "/tmp//" becomes "/tmp", but keeps a lone "/" so that the root
    // is not mistaken for the empty folder, which means the current one.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    const std::string fileName = (folder.empty() ? std::string(".") : folder) + "/" + RecognitionScoreName;
    try {
        if (!WriteRecognisedScore(score, options.boxedBarNumbers, fileName))
            result.error = RecognitionDamagedText;
    } catch (const std::runtime_error& e) {
        // A false return gets the general damaged text, while a thrown error passes on its own
        // message.
        result.error = e.what();
    }
    if (!result.error.empty()) {
        ErrorBox(result.error);
        return result;
    }
    result.ok = true;
    result.fileName = fileName;
    return result;
}

// Wraps the built score in a file image with fixed settings and one font. The image borrows the
// staves by plain pointer, stave 0 included, so the score must outlive the write.
bool WriteRecognisedScore(const RecognisedScore& score, bool boxedBarNumbers, const std::string& fileName)
{
    OlderScoreImage image;
    for (const auto& stave : score.staves)
        image.staves.push_back(stave.get());
    image.settings.spacing = 3;
    image.settings.pulse = 3;
    image.settings.boxedbarnums = boxedBarNumbers;
    image.settings.startpage = 1;
    image.page = score.fit.page;
    // Thousandths of an inch back to inches: 267 becomes 0.267.
    image.staveSize = double(score.fit.staveSize) / 1000;
    image.preprocess = true;
    OlderFontEntry font;
    font.slot = 1;
    font.font.name = "Times New Roman";
    font.font.size = 12;
    font.font.charset = 0;
    image.fonts.push_back(font);
    return WriteOlderScoreFile(fileName, image);
}

std::vector<std::string> RecognitionMacroCommands(const ByteSet& stavesToDelete,
                                                  const std::array<std::uint16_t, 4>& programVersion)
{
    std::vector<std::string> lines;
    // The highest number goes first, so that a deletion which renumbers the staves after it cannot
    // upset the numbers still to come.
    for (int n = 255; n >= 1; --n)
        if (stavesToDelete.test(std::size_t(n)))
            lines.push_back("DELSTAVE " + std::to_string(n));
    // Needs an odd second part and a third part of at most 58: 3 and 58 add the command, 3 and 59
    // or 4 and 10 do not.
    if (programVersion[1] % 2 == 1 && programVersion[2] <= 58)
        lines.push_back("HUNTTHEPIANO");
    // Added in every case and last, after any deletions.
    lines.push_back("FIXUPNOTEALIGNMENT");
    return lines;
}
