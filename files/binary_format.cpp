/*
 * Recognises, reads and writes the older score format, a run of fixed-size records: header, page,
 * description, font pairs, staves, then objects. The kind test can hand its open descriptor and
 * the bytes it read on through ScoreFileStart, so that the reader need not open the file again.
 * Reading fills a ScratchScore and moves it into the score only after the last record, so a
 * refused or broken file leaves the score as it was. Writing checks that the values fit, then
 * builds the whole content in memory before saving it. Reader and writer share the byte offsets
 * and must change together.
 */
#include "files/binary_format.h"
#include "platform/ascii.h"

#include "files/compact_codec.h"
#include "files/line_codec.h"
#include "model/fonts.h"
#include "model/frame.h"
#include "model/frame_settings.h"
#include "model/messages.h"
#include "model/object_kinds.h"
#include "model/strings.h"
#include "model/utilities.h"
#include "platform/atomic_file.h"
#include "platform/files.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int sidFileReadError = 902;     // "File read error in "
constexpr int sidNoFormatWord = 971;
constexpr int sidLaterVersion = 972;      // %s: the program's name
constexpr int sidForeignFile = 1021;
constexpr int sidFileKindBase = 9710;     // + the kind code
constexpr const char* ProgramTitle = "Scorvane 6";

constexpr std::uint16_t ForeignVersion = 200;   // the ".NW" files of another program

// Puts the low byte first whatever the machine's own byte order: the bytes 0x34 0x12 give 0x1234.
// Working by single bytes also lets a word start at an odd offset, as several fields here do.
std::uint16_t GetWord(const std::uint8_t* p)
{
    return std::uint16_t(p[0] | (p[1] << 8));
}

// The same two bytes read as a signed number: 0xFE 0xFF is 65534 as a word and -2 here.
std::int16_t GetInt16(const std::uint8_t* p)
{
    return std::int16_t(GetWord(p));
}

// Keeps the low 16 bits only, so -2 is stored as 0xFE 0xFF and comes back through GetInt16, while
// 70000 would come back as 4464. Stave and object positions are therefore put through FitsInt16
// before a file is built.
void PutWord(std::uint8_t* p, int value)
{
    p[0] = std::uint8_t(value & 0xFF);
    p[1] = std::uint8_t((value >> 8) & 0xFF);
}

void PutLong(std::uint8_t* p, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(value >> (8 * i));
}

// Replaces the first "%s" only and leaves a text without one as it is. The later-version question
// uses it too, with the program's name in place of a file name.
std::string ReplaceFileName(std::string text, const std::string& name)
{
    const std::size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, name);
    return text;
}

// A counted string of at most `room` characters starting at p.
std::string CountedString(const std::uint8_t* p, std::size_t room)
{
    // The count comes from the file, so it is cut to the field's room: a count of 200 in a field
    // of 21 characters gives 21, and the bytes of the next field are not read.
    const std::size_t len = std::min<std::size_t>(p[0], room);
    return std::string(reinterpret_cast<const char*>(p + 1), len);
}

// Writes the count and up to `room` characters, so the field takes room + 1 bytes of the record.
// Bytes after a shorter text are left alone; the callers start from zeroed records, which makes
// the padding zero.
void PutCountedString(std::uint8_t* p, const std::string& text, std::size_t room)
{
    const std::size_t len = std::min(text.size(), room);
    p[0] = std::uint8_t(len);
    std::memcpy(p + 1, text.data(), len);
}

// Lengths are stored in thousandths of an inch in one word: 0.5 becomes 500. A negative length
// becomes 0 and anything above 65.535 inches becomes 65535, so that an odd value does not wrap
// round to a small one.
std::uint16_t Thousandths(double inches)
{
    return std::uint16_t(std::clamp<std::int64_t>(RoundHalfEven(inches * 1000), 0, 0xFFFF));
}

bool FitsInt16(std::int64_t v)
{
    return v >= -32768 && v <= 32767;
}

// Header bytes.
enum : std::size_t {
    // A field of two bytes is named by its first, so hdWord also takes byte 2, hdVersion byte 9,
    // and the two margins bytes 12 and 14. The stave count is split between byte 0 and byte 15.
    hdStavesLow = 0,
    hdWord = 1,
    hdFlags = 3,
    hdLetter = 4,
    hdSpacing = 5,
    hdPulse = 6,
    hdAngle = 7,
    hdVersion = 8,
    hdStartPage500 = 10,
    hdHeaderMargin = 11,
    hdFooterMargin = 13,
    hdStavesHigh = 15,
    hdBagpipe = 16,
    hdScreenPpi = 17,
    hdTemperament = 18,
    hdProximity = 19,
    hdFontPairs = 20,
    hdBarNumbers = 21,
};

// Stave record bytes.
enum : std::size_t {
    srY = 0,
    srMaxY = 2,
    srMinY = 4,
    srGroup = 6,
    srCount = 7,
    srMinX = 8,
    srMaxX = 10,
    srMidiUp = 12,
    srPageBreak = 13,
    srPage = 14,
    srLook = 15,
    srTranspose = 16,
    srMidiDown = 17,
    srStartBar = 18,
    srShowBars = 20,
};

constexpr std::uint8_t PageLevelStaveBit = 0x80;   // stave record byte 15

// The two flag bits do not count in binary order: 0x20 means one record and 0x10 means two.
// DescriptionRecordsOf sets the same values when writing.
int DescriptionRecords(std::uint8_t flags)
{
    switch (flags & ohDescriptionMask) {
    case 0x20: return 1;
    case 0x10: return 2;
    case 0x30: return 3;
    default: return 0;
    }
}

// ---------------------------------------------------------------------------
// Reading

// Any failure that refuses the whole file with the read-error message,
// with what was wrong and where (a sentence of its own).
struct ReadFailure {
    std::string what;
};

std::string OpeningFailure(int error)
{
    return std::string("It cannot be opened: ") + std::strerror(error) + ".";
}

// Reads what is left of an open file into the buffer, up to its size;
// the count read, 0 at the end of the file, -1 on an error.
ssize_t ReadSome(int fd, char* buffer, std::size_t size)
{
    // A read broken off by a signal is tried again; other errors go to the caller with errno
    // intact. A read may also give fewer bytes than asked for before the end of the file, which is
    // why the callers that need a certain number loop.
    for (;;) {
        const ssize_t n = ::read(fd, buffer, size);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

constexpr std::size_t RecordBufferSize = 16384;

// The records of a file, read straight from the system through a buffer of
// our own: a stream of the C library costs more to set up than a small file
// takes to read.
class RecordFile {
public:
    // The file of the name, or the one the kind test left open in `start`
    // with what it read of it.
    RecordFile(const std::string& name, ScoreFileStart* start)
    {
        // The descriptor handed over already stands after the bytes in the buffer, so those are
        // used up first and reading then goes on from the file's own offset. Release makes this
        // object the descriptor's owner. When the kind test was skipped there is none, and the
        // file is opened by name.
        if (start && (fd_ = start->Release()) >= 0) {
            buffer_ = std::move(start->bytes());
            end_ = buffer_.size();
        } else if ((fd_ = ::open(name.c_str(), O_RDONLY | O_CLOEXEC)) < 0) {
            throw ReadFailure{OpeningFailure(errno)};
        }
    }
    // The destructor closes the descriptor, so a copy would close it a second time.
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;
    ~RecordFile() { ::close(fd_); }

    // The next record; false at the end of the file.
    bool Next(OlderRecord& record)
    {
        // Gathers one record, which may lie across two fills of the buffer: with 5 bytes left,
        // those are copied, the buffer is filled again and the rest follows. The end of the file
        // is a normal end only while `got` is 0; after a part of a record it is a failure.
        std::size_t got = 0;
        while (got < OlderRecordSize) {
            if (at_ == end_) {
                // The buffer taken over from the kind test is only as long as what that test read.
                // It is grown here, once its bytes are used up, so nothing unread is overwritten.
                if (buffer_.size() < RecordBufferSize)
                    buffer_.resize(RecordBufferSize);
                const ssize_t n = ReadSome(fd_, buffer_.data(), buffer_.size());
                if (n == 0 && got == 0)
                    return false;
                if (n < 0)
                    throw ReadFailure{"Record " + std::to_string(number_ + 1) + " cannot be read: "
                                      + std::strerror(errno) + "."};
                if (n == 0)
                    throw ReadFailure{"The file ends inside record " + std::to_string(number_ + 1) + ", which holds "
                                      + std::to_string(got) + " of its " + std::to_string(OlderRecordSize)
                                      + " bytes."};
                at_ = 0;
                end_ = std::size_t(n);
            }
            const std::size_t take = std::min(OlderRecordSize - got, end_ - at_);
            std::memcpy(record.data() + got, buffer_.data() + at_, take);
            got += take;
            at_ += take;
        }
        ++number_;
        return true;
    }

    // The next record, which the file must hold: `what` it is, for the
    // message of a file that ends before it.
    OlderRecord Require(const std::string& what)
    {
        OlderRecord record;
        if (!Next(record))
            throw ReadFailure{"The file ends after record " + std::to_string(number_) + ", where " + what
                              + " should follow."};
        return record;
    }

    // The number of the record read last, counted from 1.
    int Number() const { return number_; }

private:
    int fd_ = -1;
    int number_ = 0;
    std::string buffer_;
    std::size_t at_ = 0;
    std::size_t end_ = 0;
};

// What a file holds, gathered apart from the score until all of it is read;
// what the file does not give keeps the score's values.
struct ScratchScore {
    // Copies the score's present settings, page, stave size, naturals and fonts, so that a value
    // the file lacks, such as the start page of a version before 500, survives the commit. The
    // staves start empty.
    explicit ScratchScore(const Score& score)
        : settings(score.ScoreSettings), page(score.PageLayout), staveSize(score.StaveSize), natks(score.natks),
          fonts(score.FontTable)
    {
    }

    std::uint16_t nstaves = 0;
    std::vector<std::unique_ptr<TStave>> staves;   // 0..nstaves
    TScoreSettings settings;
    TPageRecord page;
    double staveSize = 0;
    std::uint8_t natks = 0;
    std::array<TFont, FontTableSize> fonts;
    ByteSet fontsInUse;
};

std::unique_ptr<TStave> NewStave()
{
    std::unique_ptr<TStave> stave(new TStave);   // InitStave clears it all
    InitStave(*stave);
    return stave;
}

// The page-level stave of files that do not store it.
std::unique_ptr<TStave> EmptyPageLevelStave()
{
    auto stave = NewStave();
    stave->invisible = 1;
    return stave;
}

// A record of the file named for a message: "Record 6, the record of stave 1".
std::string RecordName(int number, const std::string& what)
{
    return "Record " + std::to_string(number) + ", " + what;
}

std::string StaveRecordName(int stave) { return "the record of stave " + std::to_string(stave); }

// Unpacks one stave record. In the group byte, 0x2B sets join, bracket and brace, leaves brackdown
// and bthru clear, and gives a bar number type of 1. That type belongs to the whole score although
// every stave record carries it, so the last record read decides it and replaces the header's
// value.
void ReadStaveRecord(const OlderRecord& r, TStave& st, std::uint8_t& barnumtype, int stave, int number)
{
    st.sy = (r[srLook] & PageLevelStaveBit) ? 0 : GetInt16(&r[srY]);
    st.maxy = GetInt16(&r[srMaxY]);
    st.miny = GetInt16(&r[srMinY]);
    const std::uint8_t group = r[srGroup];
    st.join = group & 1;
    st.bracket = (group >> 1) & 1;
    st.brackdown = (group >> 2) & 1;
    st.brace = (group >> 3) & 1;
    st.bthru = (group >> 4) & 1;
    barnumtype = (group >> 5) & 3;
    // Checked before the count is stored, because nobj is the index of the last object and other
    // code runs through the objects from 0 up to it.
    if (r[srCount] > MaxObjects)
        throw ReadFailure{RecordName(number, StaveRecordName(stave)) + ", gives " + std::to_string(r[srCount])
                          + " objects; a stave holds at most " + std::to_string(MaxObjects) + "."};
    st.nobj = r[srCount];
    st.minx = GetInt16(&r[srMinX]);
    st.maxx = GetInt16(&r[srMaxX]);
    st.midiU = r[srMidiUp];
    st.pagebreak = r[srPageBreak] == 1 ? 1 : 0;
    st.pagen = r[srPage];
    const std::uint8_t look = r[srLook];
    st.invisible = look & 1;
    // Three bits hold the number of lines. Only 1, 4 and 6 are kept and any other value becomes 5,
    // so a look byte of 0x0D gives an invisible stave of 6 lines and one of 0 gives 5 lines.
    const int lines = (look >> 1) & 7;
    st.lines = std::uint8_t(lines == 1 || lines == 4 || lines == 6 ? lines : 5);
    st.size = (look >> 4) & 1;
    st.ossia = (look >> 5) & 1;
    st.xpose = std::int8_t(r[srTranspose]);
    st.midiD = r[srMidiDown];
    st.sbarn = GetWord(&r[srStartBar]);
    st.showbn = r[srShowBars] & 1;
}

// The conversions of an object record before it is expanded, by its kind's
// older form; c is the whole compact record.
using RecordFix = void (*)(std::uint8_t* c, const TStave& stave, int version);

// The older common-time object becomes a time signature.
void FixCommonTime(std::uint8_t* c, const TStave&, int)
{
    // The old code is taken out first, since the four new bytes are written over the place it
    // stands in.
    const auto bytes = OlderTimeSigBytes(c[compact::Data]);
    c[compact::Type] = otTimesig;
    std::copy(bytes.begin(), bytes.end(), c + compact::Data);
}

void FixNoteBlock(std::uint8_t* c, const TStave&, int version)
{
    if (VersionNeedsConversion(version))
        FixOlderNoteBlock(c + compact::Data);
}

// The stave position again from y, in half stave spaces.
void FixAccidentalPosition(std::uint8_t* c, const TStave& stave, int)
{
    // Needs the stave's sy and size, so the stave records must have been read before the objects.
    // If the table gives a gap of 8, half of it is 4, and a y that is 12 less than sy gives
    // position 3. The clamp keeps the result within the signed byte it is stored in.
    const double halfGap = StaveGapTable[stave.size < 3 ? stave.size : 0] / 2.0;
    const std::int64_t p = RoundHalfEven((stave.sy - GetInt16(c + compact::Y)) / halfGap);
    c[compact::Data] = std::uint8_t(std::int8_t(std::clamp<std::int64_t>(p, -128, 127)));
}

// Dashes outside 1..20 take the default of 5.
void FixLineDashes(std::uint8_t* c, const TStave&, int)
{
    std::uint8_t& seg = c[compact::Data + 6];
    std::uint8_t& gap = c[compact::Data + 7];
    if (seg < 1 || seg > 20)
        seg = 5;
    if (gap < 1 || gap > 20)
        gap = 5;
}

void ConvertObjectRecord(std::uint8_t* c, const TStave& stave, int version)
{
    // One slot for each older form, built at compile time; a form without an entry stays null and
    // its record is left unchanged. The type byte selects the kind, so the caller must already
    // have checked it against ObjectTypeCount. To add a conversion, write a RecordFix and enter it
    // here.
    static constexpr std::array<RecordFix, OlderFormCount> fixes = [] {
        std::array<RecordFix, OlderFormCount> t{};
        t[std::size_t(TOlderFormId::CommonTime)] = FixCommonTime;
        t[std::size_t(TOlderFormId::Note)] = FixNoteBlock;
        t[std::size_t(TOlderFormId::Accidental)] = FixAccidentalPosition;
        t[std::size_t(TOlderFormId::Line)] = FixLineDashes;
        return t;
    }();
    if (const RecordFix fix = fixes[std::size_t(ObjectKind(c[compact::Type]).olderForm)])
        fix(c, stave, version);
}

enum class ReadOutcome { Read, Refused };

// Reads the records in the order they are stored, since the header's flags and counts tell how
// many records of each sort follow. Refused means that the user has already seen a message or
// question; other failures are thrown as ReadFailure and reported by the caller. The result may be
// partly filled in either case.
ReadOutcome ReadIntoScratch(const std::string& fileName, ScoreFileStart* start, const FrameSettings& frame, ScratchScore& sc,
                            BinaryReadResult& result)
{
    RecordFile file(fileName, start);

    // Header.
    const OlderRecord h = file.Require("the header");
    const std::uint8_t flags = h[hdFlags];
    // The high byte was put at the far end of the header: 44 in byte 0 and 1 in byte 15 make 300
    // staves.
    sc.nstaves = std::uint16_t(h[hdStavesLow] + 256 * h[hdStavesHigh]);
    sc.natks = flags & ohNaturals;
    sc.settings.boxedbarnums = (flags & ohBoxedBarNumbers) != 0;
    sc.settings.spacing = h[hdSpacing];
    sc.settings.pulse = h[hdPulse];
    result.preprocess = (flags & ohPreprocess) != 0;
    result.partial = (flags & ohPartial) != 0;
    result.isTemplate = (flags & ohTemplate) != 0;
    const int version = GetWord(&h[hdVersion]);
    result.version = std::uint16_t(version);
    sc.settings.fileversion = std::uint16_t(version);

    // Only version 500 keeps the start page in this header byte. Later versions have a word for it
    // in the page record, read below, and earlier ones leave the score's own value. A stored 0
    // counts as page 1.
    if (version == 500)
        sc.settings.startpage = h[hdStartPage500] == 0 ? 1 : h[hdStartPage500];
    if (version < OldestReadableVersion) {
        ErrorBox(LoadStr(sidForeignFile));
        return ReadOutcome::Refused;
    }
    if (GetWord(&h[hdWord]) != OlderFormatWord && !frame.DebugOption('F')) {
        ErrorBox(LoadStr(sidNoFormatWord));
        return ReadOutcome::Refused;
    }
    // A file from a later version may still be read if the user agrees. Its records are then taken
    // by the layout known here.
    if (version > OlderFormatVersion) {
        const std::string question = ReplaceFileName(LoadStr(sidLaterVersion), ProgramTitle);
        if (AskQuestion("Warning", question, QuestionButtons::OKCancel, mrOK) == mrCancel)
            return ReadOutcome::Refused;
    }
    // Must come before the stave list is sized and before CommitScratch uses the count as an index
    // into the score's staves.
    if (sc.nstaves > MaxStaves)
        throw ReadFailure{RecordName(1, "the header") + ", gives " + std::to_string(sc.nstaves)
                          + " staves; a score holds at most " + std::to_string(MaxStaves) + "."};

    sc.page.headerMargin = GetWord(&h[hdHeaderMargin]) / 1000.0;
    sc.page.footerMargin = GetWord(&h[hdFooterMargin]) / 1000.0;
    result.bagpipeSwitch = h[hdBagpipe];
    // One byte holds two settings: the low seven bits are the proximity and the top bit tells
    // whether grace notes are played. 0x85 gives a proximity of 5 with grace notes played.
    sc.settings.proximity = h[hdProximity] & 0x7F;
    sc.settings.playgracenotes = (h[hdProximity] & 0x80) != 0;
    sc.settings.barnumfreq = h[hdBarNumbers] & 0x0F;
    sc.settings.barnumtype = (h[hdBarNumbers] >> 4) & 3;
    sc.settings.fullbarrest = 1;
    const int fontPairs = h[hdFontPairs];
    result.nfonts = fontPairs;
    sc.fontsInUse.clear();
    for (int k = 1; k <= fontPairs; ++k)
        sc.fontsInUse.set(std::size_t(k));

    const int current = ScreenPixelsPerInch;
    // Versions up to 302 do not give the screen's resolution, so they count as saved on the
    // current one. With 120 saved and 96 current the factor is 1.25. A template, or a stored 0,
    // keeps a factor of 1.
    const int saved = version > 302 ? h[hdScreenPpi] : current;
    result.scaleFactor = (saved != current && saved > 0 && !result.isTemplate) ? double(saved) / current : 1.0;

    // Page record.
    const OlderRecord p = file.Require("the page record");
    sc.page.height = GetWord(&p[0]) / 1000.0;
    sc.page.width = GetWord(&p[2]) / 1000.0;
    // A page without a size takes the default page's.
    if (sc.page.width == 0 || sc.page.height == 0) {
        const TPageRecord page = DefaultOrStartingPage(frame);
        sc.page.width = page.width;
        sc.page.height = page.height;
    }
    sc.page.topMargin = GetWord(&p[4]) / 1000.0;
    sc.page.rightMargin = GetWord(&p[6]) / 1000.0;
    sc.page.leftMargin = GetWord(&p[8]) / 1000.0;
    sc.page.bottomMargin = GetWord(&p[10]) / 1000.0;
    sc.page.gutter = GetWord(&p[12]) / 1000.0;
    const std::uint16_t tempo = GetWord(&p[14]);
    sc.settings.tempo = std::int16_t(tempo == 0 ? 120 : tempo);
    if (version > 500) {
        const std::uint16_t start = GetWord(&p[16]);
        sc.settings.startpage = start == 0 ? 1 : start;
    }
    sc.page.facing = p[18];
    sc.staveSize = std::clamp(GetWord(&p[19]) / 1000.0, OlderFormatSmallestStaveSize, OlderFormatLargestStaveSize);
    sc.page.landscape = p[21] != 0 ? 1 : 0;

    // Description records.
    sc.settings.description.clear();
    // Each record adds up to 21 characters to the description, so the pieces must be joined in
    // file order.
    for (int n = 1, count = DescriptionRecords(flags); n <= count; ++n) {
        const OlderRecord d = file.Require("description record " + std::to_string(n) + " of " + std::to_string(count));
        sc.settings.description = ShortText(sc.settings.description + CountedString(&d[0], 21));
    }

    // Font pairs.
    sc.settings.barNumberFont = frame.DefaultTextFont;
    for (int n = 0; n < fontPairs; ++n) {
        const std::string pair = " record of font " + std::to_string(n + 1);
        const OlderRecord first = file.Require("the first" + pair);
        const OlderRecord second = file.Require("the second" + pair);
        // The slot number is the first byte of the first record; the name runs on from 20
        // characters there to 12 more in the second. Slot 0 is also the bar number font, which
        // otherwise stays at the default text font set above.
        TFont& font = sc.fonts[first[0]];
        font.name = CountedString(&first[1], 20) + CountedString(&second[0], 12);
        font.size = GetWord(&second[13]);
        font.style = second[15];
        font.charset = second[20];
        if (first[0] == 0)
            sc.settings.barNumberFont = font;
    }

    // Stave records.
    sc.staves.resize(std::size_t(sc.nstaves) + 1);
    // Files before version 302 and partial files do not store stave 0. An invisible one is put in
    // its place, because CommitScratch copies from staves[0] without testing it, and reading
    // starts at stave 1.
    int firstStored = 0;
    if (version < 302 || result.partial) {
        sc.staves[0] = EmptyPageLevelStave();
        firstStored = 1;
    }
    for (int s = firstStored; s <= sc.nstaves; ++s) {
        const OlderRecord r = file.Require(StaveRecordName(s));
        auto stave = NewStave();
        ReadStaveRecord(r, *stave, sc.settings.barnumtype, s, file.Number());
        sc.staves[std::size_t(s)] = std::move(stave);
    }

    // Object records, to the end of the file.
    int previousLow = 255;
    // An object record holds only the low byte of its stave number; the high byte is worked out
    // from the order. Each drop in the low byte starts a new block of 256 staves: the first record
    // drops from the initial 255 and brings high to 0, and going from 255 to 0 later brings it to
    // 1, so that record belongs to stave 256. This works only while the objects are stored in
    // rising stave order.
    int high = -1;
    OlderRecord r;
    while (file.Next(r)) {
        const int low = r[0];
        if (low < previousLow)
            ++high;
        previousLow = low;
        const std::uint16_t s = std::uint16_t(high * 256 + low);
        const int index = r[1];
        std::uint8_t* c = &r[2];
        // A record with an unknown stave or type is counted and skipped, and reading goes on. The
        // type must be tested before ConvertObjectRecord looks it up, and the stave before it is
        // used as an index.
        if (s > sc.nstaves || c[compact::Type] >= ObjectTypeCount) {
            ++result.badObjects;
            continue;
        }
        // An index beyond the slots refuses the whole file, as it would be written outside the
        // stave's object array.
        if (index >= ObjectSlots)
            throw ReadFailure{RecordName(file.Number(), "an object of stave " + std::to_string(s)) + ", is object "
                              + std::to_string(index) + "; a stave holds objects 0 to " + std::to_string(MaxObjects)
                              + "."};
        TStave& stave = *sc.staves[s];
        ConvertObjectRecord(c, stave, version);
        CompactRecord record;
        std::memcpy(record.data(), c, CompactRecordSize);
        ExpandObjectRecord(record, stave.objects[index]);
        // The stave record promised fewer objects than have turned up. The user is told, and the
        // count is raised so that this object is kept; the message can come again for a higher
        // index.
        if (stave.nobj < index) {
            ShowPlainMessage("Problem with stave " + std::to_string(s) + " at object " + std::to_string(index)
                             + "\nFile is bad.");
            stave.nobj = std::uint8_t(index);
        }
    }
    return ReadOutcome::Read;
}

// Moves the finished reading into the score and leaves the scratch emptied. Stave 0 is assigned in
// place when the score has one, so pointers to it stay valid, while the other staves are replaced
// and pointers to the old ones are not. Staves beyond the new count are freed, using the old count
// saved before NStaves changes. The font mark cache is cleared after the new font table is in.
void CommitScratch(Score& score, ScratchScore& sc)
{
    const int oldCount = score.NStaves;
    if (score.Staves[0])
        *score.Staves[0] = *sc.staves[0];
    else
        score.Staves[0] = std::move(sc.staves[0]);
    for (int s = 1; s <= sc.nstaves; ++s)
        score.Staves[s] = std::move(sc.staves[std::size_t(s)]);
    for (int s = sc.nstaves + 1; s <= oldCount; ++s)
        score.Staves[s].reset();
    score.NStaves = sc.nstaves;
    score.ScoreSettings = sc.settings;
    score.PageLayout = sc.page;
    score.StaveSize = sc.staveSize;
    score.natks = sc.natks;
    score.FontTable = std::move(sc.fonts);
    score.FontsInUse = sc.fontsInUse;
    ClearFontMarkCache();
}

} // namespace

// ---------------------------------------------------------------------------
// File kinds

namespace {

// How far into a file that is no score file the kind test looks for the
// first tune of an ABC tune book (its free text may come first).
constexpr std::size_t AbcLookAhead = 64 * 1024;

// Text (no NUL byte) with a line that begins with an ABC tune's "X:" field.
bool LooksLikeAbcBook(std::string_view head)
{
    if (head.find('\0') != std::string_view::npos)
        return false;
    for (std::size_t start = 0; start < head.size();) {
        const platform::TextLineSpan line = platform::NextTextLine(head, start);
        if (line.end - start >= 2 && (head[start] == 'X' || head[start] == 'x') && head[start + 1] == ':')
            return true;
        start = line.next;
    }
    return false;
}

// An ABC tune book opened as a score: the bytes read so far, and more of
// the file up to AbcLookAhead.
bool IsAbcBook(int fd, const std::string& bytes)
{
    // The bytes already read are tried first. After that it reads on from the descriptor's offset
    // and moves it, so the descriptor no longer suits a RecordFile; the kind test calls this only
    // on paths that end by closing it.
    if (LooksLikeAbcBook(bytes))
        return true;
    if (fd < 0)
        return false;
    std::string head = bytes;
    std::size_t got = head.size();
    head.resize(AbcLookAhead);
    while (got < head.size()) {
        const ssize_t n = ReadSome(fd, head.data() + got, head.size() - got);
        if (n <= 0)
            break;
        got += std::size_t(n);
    }
    head.resize(got);
    return LooksLikeAbcBook(head);
}

// How far into a file the kind test looks for the lines of a text score
// after a first line that is not a signature.
constexpr std::size_t ScoreTextLookAhead = 4096;
// The lines after the first that are looked at for the file header's word.
constexpr int ScoreTextLinesLooked = 6;

// A line that holds the file header's word alone.
bool IsFileHeaderWord(std::string_view line)
{
    const std::size_t first = line.find_first_not_of(" \t");
    const std::size_t last = line.find_last_not_of(" \t");
    return first != std::string_view::npos && line.substr(first, last - first + 1) == "FILEHEADER";
}

// A text score file whose first line is not its signature: one of the
// lines after it, plain or coded under any key a save chooses, is the file
// header's word. Looks at the bytes read so far and, where they are too
// few, at more of the file (read without moving its offset).
bool IsScoreTextWithoutSignature(int fd, const std::string& bytes)
{
    std::string head = bytes;
    if (fd >= 0 && head.size() < ScoreTextLookAhead) {
        std::size_t got = head.size();
        head.resize(ScoreTextLookAhead);
        while (got < head.size()) {
            // Reading by position matters here: the file may still prove to be of the older
            // format, and RecordFile then goes on from the descriptor's offset.
            const ssize_t n = ::pread(fd, head.data() + got, head.size() - got, off_t(got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += std::size_t(n);
        }
        head.resize(got);
    }
    if (head.find('\0') != std::string::npos)
        return false;
    // Key 0 stands for a plain line. With the 25 letters from a to y and the 12 from N to Y, a
    // line is tried in up to 38 ways.
    std::vector<std::int32_t> keys{0};
    for (char c = 'a'; c <= 'y'; ++c)
        keys.push_back(c);
    for (char c = 'N'; c <= 'Y'; ++c)
        keys.push_back(c);
    platform::TextLineSpan line = platform::NextTextLine(head, 0);
    // Starts with the second line, because line.next already points past the first. Blank lines
    // are passed over without counting towards the six.
    for (int looked = 0; looked < ScoreTextLinesLooked && line.next < head.size();) {
        const std::size_t start = line.next;
        line = platform::NextTextLine(head, start);
        const std::string_view text = std::string_view(head).substr(start, line.end - start);
        if (text.find_first_not_of(" \t") == std::string_view::npos)
            continue;
        ++looked;
        for (const std::int32_t key : keys)
            if (IsFileHeaderWord(key == 0 ? std::string(text) : DecodeLine(text, key)))
                return true;
    }
    return false;
}

// The kind test of a file that is not skipped. It reads at least a record's
// worth and at most `readAhead` bytes; the file of the older format stays
// open in `keptFd` with those bytes in `kept` when they are given.
int TestScoreFile(const std::string& fileName, std::size_t readAhead, int* keptFd, std::string* kept)
{
    // One look at the file gives its type and its size.
    struct stat info {};
    if (::stat(fileName.c_str(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? fkNotFound : fkCannotOpen;
    // Folders, and anything else that is not a plain file (which might
    // block when opened), are never opened.
    if (!S_ISREG(info.st_mode))
        return fkWrongAttributes;

    // One read serves both tests: the text signature in the first ten
    // bytes, the older format's header in the first record.
    std::string bytes(std::max(readAhead, OlderRecordSize), '\0');
    std::size_t got = 0;
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    while (fd >= 0 && got < OlderRecordSize) {
        const ssize_t n = ReadSome(fd, bytes.data() + got, bytes.size() - got);
        if (n <= 0)
            break;
        got += std::size_t(n);
    }
    bytes.resize(got);
    const auto* h = reinterpret_cast<const std::uint8_t*>(bytes.data());
    // The order of the tests decides the answer. The text signature and the damaged text score
    // come before the size test, since a text file's length may happen to be a multiple of the
    // record size. The tune book test comes last on each path, as it may read further into the
    // file.
    auto kind = [&]() -> int {
        // A text file may start with a byte-order mark.
        const std::string_view text = platform::WithoutByteOrderMark(bytes);
        const auto* t = reinterpret_cast<const std::uint8_t*>(text.data());
        if (text.size() >= 10 && t[0] == 'S' && t[1] == 'V' && t[2] == '#' && (t[3] == '5' || t[3] == '6')) {
            // The fifth character tells how the lines are written. C to M is plain text; any other
            // key is returned inside a negative kind, so 'a', which is 97, gives -353. Negative
            // kinds cannot clash with the positive codes, and the caller can get the key back.
            const int key = t[4];
            return key >= 'C' && key <= 'M' ? fkTextPlain : -(256 + key);
        }
        const auto size = std::uintmax_t(info.st_size);
        if (size == 0)
            return fkZeroSize;
        if (IsScoreTextWithoutSignature(fd, bytes))
            return fkDamagedFirstLine;
        if (size % OlderRecordSize != 0)
            return IsAbcBook(fd, bytes) ? fkAbcTuneBook : fkImpossibleSize;
        // The size promised a full record but the read did not deliver one, so opening or reading
        // failed.
        if (got < OlderRecordSize)
            return fkCannotOpen;
        if (GetWord(&h[hdWord]) == OlderFormatWord && h[hdLetter] == OlderFormatLetter)
            return fkBinary;
        std::string extension = fs::path(fileName).extension().string();
        for (char& ch : extension)
            ch = AsciiUpper(ch);
        if (GetWord(&h[hdVersion]) == ForeignVersion && extension == ".NW")
            return fkBinary;
        return IsAbcBook(fd, bytes) ? fkAbcTuneBook : fkNotScoreFile;
    }();
    // Ownership of the descriptor goes to the caller only for the older format and only when both
    // places are given; otherwise it is closed here.
    if (kind == fkBinary && keptFd && kept) {
        *keptFd = fd;
        *kept = std::move(bytes);
    } else if (fd >= 0) {
        ::close(fd);
    }
    return kind;
}

} // namespace

int ScoreFileKind(const std::string& fileName, bool skipTest)
{
    return skipTest ? fkBinary : TestScoreFile(fileName, OlderRecordSize, nullptr, nullptr);
}

ScoreFileStart::~ScoreFileStart()
{
    if (fd_ >= 0)
        ::close(fd_);
}

// Hands over the descriptor, which the caller must then close. A second call gives -1, and the
// destructor has nothing left to close.
int ScoreFileStart::Release()
{
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

// The start object may be used for one file after another: what it held from the last one is
// closed and cleared first. With skipTest it stays empty, and the reader opens the file by name.
int ScoreFileKind(const std::string& fileName, bool skipTest, ScoreFileStart& start)
{
    if (start.fd_ >= 0)
        ::close(start.Release());
    start.bytes_.clear();
    return skipTest ? fkBinary : TestScoreFile(fileName, RecordBufferSize, &start.fd_, &start.bytes_);
}

namespace {

// What the first line of a file reads, as a message shows it: cut short,
// its control characters and bytes past ASCII shown as "?".
std::string FirstLineShown(const std::string& fileName)
{
    // One byte more than the longest text shown is read, so that a line of 61 characters can be
    // told from one of 60 and gets the dots.
    constexpr std::size_t Longest = 60;
    std::ifstream in(fileName, std::ios::binary);
    std::string line(Longest + 1, '\0');
    in.read(line.data(), std::streamsize(line.size()));
    line.resize(std::size_t(in.gcount()));
    line = std::string(platform::WithoutByteOrderMark(line));
    line.resize(std::min(line.size(), line.find_first_of("\r\n")));
    const bool cut = line.size() > Longest;
    line.resize(std::min(line.size(), Longest));
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) >= 127)
            c = '?';
    return cut ? line + "..." : line;
}

} // namespace

std::string FileKindMessage(int kind, const std::string& fileName)
{
    if (kind == fkDamagedFirstLine) {
        const std::string first = FirstLineShown(fileName);
        return "The first line of " + fileName + " is damaged: "
               + (first.find_first_not_of(' ') == std::string::npos ? std::string("it is blank")
                                                                    : "it reads \"" + first + "\"")
               + ", where a score file's first line begins \"SV#5\" or \"SV#6\" and says how the lines after it are "
                 "written. The rest of the file is a score's, but it cannot be read without that line.";
    }
    // Zero and the negative kinds, which carry the key of a coded text score, have no message. An
    // empty answer also keeps ShowFileKindMessage silent.
    if (kind <= 0)
        return {};
    const std::string text = LoadStr(sidFileKindBase + kind);
    return text.empty() ? text : ReplaceFileName(text, fileName);
}

void ShowFileKindMessage(int kind, const std::string& fileName)
{
    const std::string text = FileKindMessage(kind, fileName);
    if (!text.empty())
        ErrorBox(text);
}

// ---------------------------------------------------------------------------
// Reading

std::array<std::uint8_t, 4> OlderTimeSigBytes(int code)
{
    // Codes 2 to 14 pick from this table, so code 6 takes entry 4 and gives 3/4. Codes 0 and 1
    // have no fraction and set the fourth byte to 1 or 2 instead. Any other code gives four zeros.
    static constexpr std::uint8_t Fractions[][2] = {
        {1, 1}, {2, 2}, {3, 2}, {2, 4}, {3, 4}, {4, 4}, {5, 4}, {6, 4}, {7, 4}, {3, 8}, {6, 8}, {9, 8}, {12, 8},
    };
    if (code == 0)
        return {0, 0, 0, 1};
    if (code == 1)
        return {0, 0, 0, 2};
    if (code >= 2 && code <= 14)
        return {Fractions[code - 2][0], Fractions[code - 2][1], 0, 0};
    return {0, 0, 0, 0};
}

// Gathers two old bytes into the bits of b[7]: an accent of 1 gives 8, and a staccato of 1 or 2
// gives that value, so accent 1 with staccato 2 makes 10. Both are read before b[7] is
// overwritten. A second run would take the new bits for an old accent and lose them, so it must
// run once, and only on versions that need it.
void FixOlderNoteBlock(std::uint8_t* b)
{
    const std::uint8_t accent = b[7];
    const std::uint8_t staccato = b[8];
    b[6] &= 1;
    b[7] = std::uint8_t((accent == 1 ? 8 : 0) + (staccato == 1 ? 1 : 0) + (staccato == 2 ? 2 : 0));
    b[8] = 0;
    if (b[2] > 3)
        b[2] = 0;
}

namespace {

BinaryReadResult ReadBinaryScoreFrom(Score& score, const std::string& fileName, ScoreFileStart* start, const FrameSettings& frame)
{
    BinaryReadResult result;
    // The scratch copy is what makes reading all or nothing: each early return below leaves the
    // score untouched, and `ok` is set only after the commit.
    ScratchScore scratch(score);
    try {
        if (ReadIntoScratch(fileName, start, frame, scratch, result) == ReadOutcome::Refused)
            return result;
    } catch (const ReadFailure& failure) {
        ErrorBox(LoadStr(sidFileReadError) + fileName + "\n\n" + failure.what);
        return result;
    } catch (const std::bad_alloc&) {
        ErrorBox(LoadStr(sidFileReadError) + fileName + "\n\nThere is not enough memory to read it.");
        return result;
    }
    CommitScratch(score, scratch);
    result.ok = true;
    return result;
}

} // namespace

BinaryReadResult ReadBinaryScore(const std::string& fileName, Score& score, const FrameSettings& frame)
{
    return ReadBinaryScoreFrom(score, fileName, nullptr, frame);
}

BinaryReadResult ReadBinaryScore(const std::string& fileName, ScoreFileStart& start, Score& score, const FrameSettings& frame)
{
    return ReadBinaryScoreFrom(score, fileName, &start, frame);
}

// ---------------------------------------------------------------------------
// Writing

namespace {

// A null stave is allowed in place 0 only, where it makes a partial file. An empty list is turned
// down first, because the header takes the stave count as the list's size less one.
bool ImageFits(const OlderScoreImage& image)
{
    if (image.staves.empty() || image.staves.size() > std::size_t(MaxStaves) + 1)
        return false;
    for (std::size_t s = 0; s < image.staves.size(); ++s) {
        const TStave* st = image.staves[s];
        if (!st) {
            if (s != 0)
                return false;
            continue;
        }
        if (!StaveFitsOlderFormat(*st, s == 0))
            return false;
    }
    return true;
}

} // namespace

bool StaveFitsOlderFormat(const TStave& stave, bool pageLevel)
{
    if (stave.nobj > MaxObjects || !FitsInt16(stave.maxy) || !FitsInt16(stave.miny))
        return false;
    // The page-level stave's sy is written as 0 and not as it stands, so its value cannot make the
    // file impossible.
    if (!pageLevel && !FitsInt16(stave.sy))
        return false;
    for (int i = 0; i <= stave.nobj; ++i)
        if (!FitsInt16(stave.objects[i].y))
            return false;
    return true;
}

namespace {

// The image must have passed ImageFits. The start page is cut to one byte here for version 500,
// while the page record carries it as a word. The bar number type is written here and again in
// each stave record, from which the reader finally takes it.
OlderRecord HeaderRecord(const OlderScoreImage& image, std::uint8_t descriptionClass)
{
    const TScoreSettings& set = image.settings;
    const int n = int(image.staves.size()) - 1;
    OlderRecord h{};
    h[hdStavesLow] = std::uint8_t(n & 0xFF);
    PutWord(&h[hdWord], OlderFormatWord);
    std::uint8_t flags = descriptionClass;
    if (image.natks & 1)
        flags |= ohNaturals;
    if (set.boxedbarnums)
        flags |= ohBoxedBarNumbers;
    if (image.preprocess)
        flags |= ohPreprocess;
    if (image.isTemplate)
        flags |= ohTemplate;
    if (!image.staves[0])
        flags |= ohPartial;
    h[hdFlags] = flags;
    h[hdLetter] = OlderFormatLetter;
    h[hdSpacing] = set.spacing;
    h[hdPulse] = set.pulse;
    h[hdAngle] = 10;
    PutWord(&h[hdVersion], image.version);
    h[hdStartPage500] = std::uint8_t(set.startpage);
    PutWord(&h[hdHeaderMargin], Thousandths(image.page.headerMargin));
    PutWord(&h[hdFooterMargin], Thousandths(image.page.footerMargin));
    h[hdStavesHigh] = std::uint8_t(n >> 8);
    h[hdBagpipe] = image.bagpipeSwitch;
    h[hdScreenPpi] = image.screenPpi;
    h[hdTemperament] = set.temperament;
    h[hdProximity] = std::uint8_t((set.proximity & 0x7F) | (set.playgracenotes ? 0x80 : 0));
    h[hdFontPairs] = std::uint8_t(image.fonts.size());
    h[hdBarNumbers] = std::uint8_t((set.barnumfreq & 0x0F) | ((set.barnumtype & 3) << 4));
    return h;
}

OlderRecord PageRecord(const OlderScoreImage& image)
{
    const TPageRecord& pg = image.page;
    OlderRecord p{};
    PutWord(&p[0], Thousandths(pg.height));
    PutWord(&p[2], Thousandths(pg.width));
    PutWord(&p[4], Thousandths(pg.topMargin));
    PutWord(&p[6], Thousandths(pg.rightMargin));
    PutWord(&p[8], Thousandths(pg.leftMargin));
    PutWord(&p[10], Thousandths(pg.bottomMargin));
    PutWord(&p[12], Thousandths(pg.gutter));
    PutWord(&p[14], image.settings.tempo);
    PutWord(&p[16], image.settings.startpage);
    p[18] = pg.facing;
    PutWord(&p[19], Thousandths(image.staveSize));
    p[21] = pg.landscape ? 1 : 0;
    return p;
}

// The description records of a template: one record up to 21 characters,
// two up to 42, three up to 63; an empty description is one blank.
std::vector<OlderRecord> DescriptionRecordsOf(const std::string& description, std::uint8_t& descriptionClass)
{
    std::string text = description.empty() ? std::string(" ") : description.substr(0, 63);
    // Rounds up to whole records of 21 characters: 21 give 1, 22 give 2 and 63 give 3. The blank
    // put in for an empty text keeps the count at 1 or more.
    const std::size_t count = (text.size() + 20) / 21;
    descriptionClass = count == 1 ? 0x20 : count == 2 ? 0x10 : 0x30;
    std::vector<OlderRecord> records;
    for (std::size_t k = 0; k < count; ++k) {
        OlderRecord d{};
        PutCountedString(&d[0], text.substr(k * 21, 21), 21);
        records.push_back(d);
    }
    return records;
}

// The mirror of ReadStaveRecord, bit for bit. The page-level bit goes in the top of the look byte,
// clear of the bits for lines, size and ossia.
OlderRecord StaveRecord(const TStave& st, bool pageLevel, std::uint8_t barnumtype)
{
    OlderRecord r{};
    PutWord(&r[srY], pageLevel ? 0 : st.sy);
    PutWord(&r[srMaxY], st.maxy);
    PutWord(&r[srMinY], st.miny);
    r[srGroup] = std::uint8_t((st.join ? 1 : 0) | (st.bracket ? 2 : 0) | (st.brackdown ? 4 : 0)
                              | (st.brace ? 8 : 0) | (st.bthru ? 16 : 0) | ((barnumtype & 3) << 5));
    r[srCount] = st.nobj;
    PutWord(&r[srMinX], st.minx);
    PutWord(&r[srMaxX], st.maxx);
    r[srMidiUp] = st.midiU;
    r[srPageBreak] = st.pagebreak ? 1 : 0;
    r[srPage] = std::uint8_t(st.pagen);
    r[srLook] = std::uint8_t((st.invisible ? 1 : 0) | ((st.lines & 7) << 1) | (st.size ? 0x10 : 0)
                             | (st.ossia ? 0x20 : 0) | (pageLevel ? PageLevelStaveBit : 0));
    r[srTranspose] = std::uint8_t(st.xpose);
    r[srMidiDown] = st.midiD;
    PutWord(&r[srStartBar], st.sbarn);
    r[srShowBars] = st.showbn ? 1 : 0;
    return r;
}

} // namespace

// Lays the records out in the order ReadIntoScratch expects them. When the image does not fit it
// returns false and leaves `content` as it was.
bool OlderScoreFileBytes(const OlderScoreImage& image, std::string& content)
{
    if (!ImageFits(image))
        return false;

    std::uint8_t descriptionClass = 0;
    std::vector<OlderRecord> description;
    if (image.isTemplate)
        description = DescriptionRecordsOf(image.settings.description, descriptionClass);

    std::vector<OlderRecord> records;
    records.push_back(HeaderRecord(image, descriptionClass));
    records.push_back(PageRecord(image));
    records.insert(records.end(), description.begin(), description.end());
    for (const OlderFontEntry& entry : image.fonts) {
        OlderRecord first{};
        OlderRecord second{};
        first[0] = entry.slot;
        PutCountedString(&first[1], entry.font.name, 20);
        // A name longer than 20 characters goes on in the second record, and what lies beyond 32
        // is dropped. The colour is stored as well, though the reader here does not take it back.
        PutCountedString(&second[0], entry.font.name.size() > 20 ? entry.font.name.substr(20) : std::string(), 12);
        PutWord(&second[13], entry.font.size);
        second[15] = entry.font.style;
        PutLong(&second[16], entry.colour);
        second[20] = entry.font.charset;
        records.push_back(first);
        records.push_back(second);
    }
    const std::size_t firstStave = image.staves[0] ? 0 : 1;
    for (std::size_t s = firstStave; s < image.staves.size(); ++s)
        records.push_back(StaveRecord(*image.staves[s], s == 0, image.settings.barnumtype));
    // Staves go out in rising order and each one writes at least its object 0. The reader depends
    // on both to work out the high byte of the stave number: stave 300 is stored as 44.
    for (std::size_t s = firstStave; s < image.staves.size(); ++s) {
        const TStave& st = *image.staves[s];
        for (int i = 0; i <= st.nobj; ++i) {
            OlderRecord r{};
            r[0] = std::uint8_t(s & 0xFF);
            r[1] = std::uint8_t(i);
            CompactRecord c;
            CompactObjectRecord(st.objects[i], c);
            std::memcpy(&r[2], c.data(), CompactRecordSize);
            records.push_back(r);
        }
    }

    content.assign(records.size() * OlderRecordSize, '\0');
    for (std::size_t k = 0; k < records.size(); ++k)
        std::memcpy(content.data() + k * OlderRecordSize, records[k].data(), OlderRecordSize);
    return true;
}

bool WriteOlderScoreFile(const std::string& fileName, const OlderScoreImage& image)
{
    std::string content;
    // False means the score does not fit the format and no file was written; a failure to write is
    // thrown with its reason, so callers must handle the two separately.
    if (!OlderScoreFileBytes(image, content))
        return false;
    std::string error;
    if (!platform::WriteFileAtomically(fileName, content, error,
                                       image.flushToDisk ? platform::Flush::ToDisk : platform::Flush::No))
        throw std::runtime_error(error);
    return true;
}
