#include "files/score_reader.h"

#include "files/line_codec.h"
#include "files/object_records.h"
#include "files/score_writer.h"
#include "model/cp1252.h"
#include "model/font_text.h"
#include "model/fonts.h"
#include "model/frame.h"
#include "model/frame_settings.h"
#include "model/messages.h"
#include "model/strings.h"
#include "model/text_objects.h"
#include "model/utilities.h"
#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <system_error>

std::string ScoreReadErrorText(const std::string& failure)
{
    return "An error was encountered reading this file. " + failure
           + ". Not all the data was recovered.\r\rYou are advised to check the later staves in the file.";
}

std::vector<std::string> FileHeaderLines;

std::string ScoreNotLoadedText(const std::string& fileName, const std::string& reason)
{
    return "The file " + fileName + " was not loaded: it holds a value the program cannot use (" + reason + ").";
}

namespace {

constexpr std::int32_t MaxInt = 2147483647;
constexpr int sidLaterVersion = 9721;
// Page measures and the stave size beyond this many inches refuse the file.
constexpr double MaxPageInches = 100;

constexpr bool IsDelimiter(char c)
{
    return c == ' ' || c == '\t' || c == ';' || c == '=';
}

// What a byte is to the tokeniser, looked up rather than compared: a line
// of a large score is taken apart a byte at a time. The decoded line always
// has a zero byte after its end (std::string keeps one there), so the scans
// stop at a zero byte and only then ask whether the line has ended.
enum : std::uint8_t { ByteDelimiter = 1, ByteUpper = 2, ByteZero = 4 };
struct ByteClasses {
    std::uint8_t of[256];
};
constexpr ByteClasses MakeByteClasses()
{
    ByteClasses classes{};
    for (int c = 0; c < 256; ++c) {
        if (IsDelimiter(char(c)))
            classes.of[c] = ByteDelimiter;
        else if (c >= 'A' && c <= 'Z')
            classes.of[c] = ByteUpper;
    }
    classes.of[0] = ByteZero;
    return classes;
}
constexpr ByteClasses Classes = MakeByteClasses();

std::uint8_t ClassOf(char c)
{
    return Classes.of[static_cast<unsigned char>(c)];
}

bool IsBlankLine(const std::string& line)
{
    return line.find_first_not_of(' ') == std::string::npos;
}

bool ParseInt(std::string_view token, std::int32_t& value)
{
    if (token.empty())
        return false;
    std::size_t i = 0;
    if (token[0] == '$') {
        if (token.size() < 2 || token.size() > 9)
            return false;
        std::uint32_t v = 0;
        for (i = 1; i < token.size(); ++i) {
            char c = token[i];
            int d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else
                return false;
            v = v * 16 + std::uint32_t(d);
        }
        value = std::int32_t(v);
        return true;
    }
    bool negative = false;
    if (token[0] == '-' || token[0] == '+') {
        negative = token[0] == '-';
        i = 1;
    }
    if (i >= token.size())
        return false;
    if (token.size() - i <= 9) {
        // Nine digits cannot overflow: the number of nearly every token.
        std::uint32_t v = 0;
        for (; i < token.size(); ++i) {
            const std::uint32_t d = std::uint32_t(static_cast<unsigned char>(token[i])) - '0';
            if (d > 9)
                return false;
            v = v * 10 + d;
        }
        value = negative ? -std::int32_t(v) : std::int32_t(v);
        return true;
    }
    std::int64_t v = 0;
    for (; i < token.size(); ++i) {
        char c = token[i];
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
        if (v > std::int64_t(MaxInt) + 1)
            return false;
    }
    if (negative)
        v = -v;
    if (v > MaxInt || v < -std::int64_t(MaxInt) - 1)
        return false;
    value = std::int32_t(v);
    return true;
}

[[noreturn, gnu::noinline]] void Refuse(const ScoreTokenReader& reader, const char* what, std::int64_t value)
{
    throw Erefusedfile(StringPrintf("%s %lld at line %d", what, static_cast<long long>(value), reader.lineNumber()));
}

// Part of the file could not be read. A file that only says it holds more
// staves than it does has lost nothing: its caller tells what was found.
void TellReadError(ScoreTokenReader& reader)
{
    if (reader.staveCountAbove)
        return;
    if (reader.failure.empty())
        reader.failure = StringPrintf("Reading stopped at line %d", reader.lineNumber());
    if (!reader.damaged)
        ErrorBox(ScoreReadErrorText(reader.failure));
    reader.damaged = true;
}

// Every stave section the file has begun so far was read into a stave, or
// was a copy of one that was.
bool EverySectionKept(const ScoreTokenReader& reader)
{
    return std::all_of(reader.sections.begin(), reader.sections.end(),
                       [](const SectionRecords& section) { return section.stave >= 0 || section.copy; });
}

// A stave section as the messages name it.
std::string StaveOfSection(int number)
{
    return number == 0 ? std::string("the headers and footers (stave 0)") : "stave " + std::to_string(number);
}

// A token as a message shows it: cut short, its control characters shown
// as "?".
std::string ShownToken(std::string_view token)
{
    constexpr std::size_t Longest = 40;
    std::string shown(token.substr(0, Longest));
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            c = '?';
    return token.size() > Longest ? shown + "..." : shown;
}

// The words of the file header and of the score section (their keys, those
// the program writes and those it reads, and what follows them): one of
// them before the section's "[" means that the "[" is missing.
constexpr std::string_view FileHeaderWords[] = {
    "datestamp", "filename", "fileversion", "maker", "memory", "osver", "progname", "progver", "screenppi",
    "screentype", "]", "score",
};
constexpr std::string_view ScoreSectionWords[] = {
    "barnumfreq", "barnumtype", "botm", "boxedbarnums", "description", "facing", "font", "footm", "fullbarrest",
    "gutm", "headm", "height", "instrument", "landscape", "leftm", "natks", "neaten1", "nfonts", "pages", "partial",
    "patch", "playgrace", "playgracenotes", "playwhat", "pnalt", "pnfstyle", "pnpg1", "pnpos", "pnstyle",
    "preprocess", "proximity", "pulse", "quartertones", "rightm", "spacing", "spin", "startpage", "staves",
    "stavesize", "tempo", "temperament", "template", "title", "topm", "width", "withpn", "xtst", "]", "stave",
};

template <std::size_t N>
bool IsOneOf(std::string_view token, const std::string_view (&words)[N])
{
    return std::find(std::begin(words), std::end(words), token) != std::end(words);
}

std::string Cut(std::string text, std::size_t n)
{
    if (text.size() > n)
        text.resize(n);
    return text;
}

// Page measures in thousandths of an inch; sizes must be above 0, margins
// may be 0.
double PageMeasure(const ScoreTokenReader& reader, std::int32_t thousandths, bool size, const char* key)
{
    double inches = thousandths / 1000.0;
    if (inches > MaxPageInches || inches < 0 || (size && inches == 0))
        Refuse(reader, key, thousandths);
    return inches;
}

// A new stave's header: what the reader gives a score that has no staves.
void SetupEmptyStave(TStave& stave, const TScoreSettings& settings)
{
    stave.sy = 63;
    stave.minx = 25;
    stave.pagen = 1;
    stave.maxx = 75;
    stave.bracket = 0;
    stave.lines = 5;
    stave.size = 0;
    stave.lastNote = 0;
    const bool pipes = settings.spin == 1;
    stave.xpose = pipes ? 1 : 0;
    stave.pipeStyle = pipes ? 2 : 0;
}

// Everything ReadScoreFile may change, kept so that a refused file can be
// undone. The stave records are moved out, not copied, while the file is
// read into fresh ones.
struct ScoreSnapshot {
    // The records of slots 0..staves.size() - 1; every slot above was empty.
    std::vector<std::unique_ptr<TStave>> staves;
    std::uint16_t nstaves = 0;
    TScoreSettings settings;
    TPageRecord page;
    double staveSize = 0;
    std::uint8_t natks = 0;
    std::array<TFont, FontTableSize> fonts;
    std::array<std::uint8_t, FontTableSize> remap{};

    void Take(Score& score)
    {
        staves.resize(std::size_t(HighestAllocatedStave(score) + 1));
        for (std::size_t s = 0; s < staves.size(); ++s)
            staves[s] = std::move(score.Staves[s]);
        nstaves = score.NStaves;
        settings = score.ScoreSettings;
        page = score.PageLayout;
        staveSize = score.StaveSize;
        natks = score.natks;
        fonts = score.FontTable;
        remap = score.FontRemap;
    }
    // The file was read: slots it did not fill keep their old records, and
    // a slot that had a record keeps that record, now holding what was read.
    void Merge(Score& score)
    {
        for (std::size_t s = 0; s < staves.size(); ++s) {
            std::unique_ptr<TStave>& old = staves[s];
            if (!old)
                continue;
            if (score.Staves[s])
                *old = *score.Staves[s];
            score.Staves[s] = std::move(old);
        }
        staves.clear();
    }
    // The file was refused: everything as it was.
    void Restore(Score& score)
    {
        for (int s = HighestAllocatedStave(score); s >= int(staves.size()); --s)
            score.Staves[s].reset();
        for (std::size_t s = 0; s < staves.size(); ++s)
            score.Staves[s] = std::move(staves[s]);
        staves.clear();
        score.NStaves = nstaves;
        score.ScoreSettings = settings;
        score.PageLayout = page;
        score.StaveSize = staveSize;
        score.natks = natks;
        score.FontTable = fonts;
        score.FontRemap = remap;
    }
};

} // namespace

void ShowRecentFileLines()
{
    std::string text;
    for (const std::string& line : FileHeaderLines) {
        if (!text.empty())
            text += '\n';
        text += line;
    }
    ShowPlainMessage(text);
}

// ---------------------------------------------------------------------------
// Tokens

namespace {
// A piece of the file read at a time; a longer line grows the buffer.
constexpr std::size_t ReadPieceSize = 64 * 1024;
}

ScoreTokenReader::ScoreTokenReader(const std::string& fileName) : file_(fileName, std::ios::binary)
{
    if (!file_)
        throw std::system_error(errno ? errno : ENOENT, std::generic_category(), "Cannot open " + fileName);
    // Not value-initialised: the file's bytes are the first thing written.
    capacity_ = ReadPieceSize;
    buffer_.reset(new char[capacity_]);
    fileEnded_ = false;
    Start();
}

ScoreTokenReader ScoreTokenReader::FromText(std::string text)
{
    ScoreTokenReader reader;
    reader.capacity_ = std::max<std::size_t>(text.size(), 1);
    reader.buffer_.reset(new char[reader.capacity_]);
    std::memcpy(reader.buffer_.get(), text.data(), text.size());
    reader.end_ = text.size();
    reader.fileEnded_ = true;
    reader.Start();
    return reader;
}

bool ScoreTokenReader::ReadMore()
{
    if (fileEnded_)
        return false;
    if (next_ > 0) {
        std::memmove(buffer_.get(), buffer_.get() + next_, end_ - next_);
        end_ -= next_;
        next_ = 0;
    }
    if (end_ == capacity_) {
        std::unique_ptr<char[]> larger(new char[capacity_ * 2]);
        std::memcpy(larger.get(), buffer_.get(), end_);
        buffer_ = std::move(larger);
        capacity_ *= 2;
    }
    file_.read(buffer_.get() + end_, std::streamsize(capacity_ - end_));
    const std::size_t got = std::size_t(file_.gcount());
    if (file_.bad())
        throw std::system_error(EIO, std::generic_category(), "Cannot read the score file");
    if (got == 0) {
        fileEnded_ = true;
        return false;
    }
    end_ += got;
    return true;
}

platform::TextLineSpan ScoreTokenReader::NextLine()
{
    std::size_t searched = 0;   // bytes after next_ that hold no line ending
    for (;;) {
        const platform::TextLineSpan line =
            platform::NextTextLine(std::string_view(buffer_.get(), end_), next_ + searched);
        if (line.ended && !line.pendingReturn)
            return line;
        // Reading more moves the line to the front of the buffer.
        searched = line.end - next_;
        if (!ReadMore())
            return line;
    }
}

bool ScoreTokenReader::AtEnd()
{
    return next_ >= end_ && !ReadMore();
}

void ScoreTokenReader::Start()
{
    const platform::TextLineSpan line = NextLine();
    const std::string_view first(buffer_.get() + next_, line.end - next_);
    const std::string_view signature = platform::WithoutByteOrderMark(first);
    key_ = KeyOfSignature(signature);
    // Coded lines are of plain ASCII whatever an editor did to them.
    utf8Texts_ = signature.size() != first.size() && key_ == 0;
    next_ = line.next;
    lineNumber_ = 1;
    line_.clear();
    at_ = 0;
}

void ScoreTokenReader::ReadPhysicalLine()
{
    const platform::TextLineSpan line = NextLine();
    DecodeLineInto(std::string_view(buffer_.get() + next_, line.end - next_), key_, line_);
    next_ = line.next;
    at_ = 0;
    ++lineNumber_;
    if (lineNumber_ >= 5 && lineNumber_ <= 14)
        FileHeaderLines.push_back(line_);
}

namespace {

// The first byte from at on that is not a delimiter; the zero byte after
// the line stops the scan.
const char* PastDelimiters(const char* at)
{
    while (ClassOf(*at) == ByteDelimiter)
        ++at;
    return at;
}

// The end of the token that starts at `start` in text and is not quoted: a
// delimiter, or the end of the line. A zero byte inside the line belongs to
// the token. upper says whether the token holds an upper-case letter.
const char* UnquotedTokenEnd(const std::string& text, const char* start, bool& upper)
{
    const char* const end = text.data() + text.size();
    const char* p = start;
    std::uint8_t seen = 0;
    for (;; ++p) {
        const std::uint8_t c = ClassOf(*p);
        if ((c & (ByteDelimiter | ByteZero)) == 0)
            seen |= c;
        else if (c == ByteDelimiter || p == end)
            break;
    }
    upper = seen != 0;
    return p;
}

// The token that starts with a double quote at `start` in text, into
// token: doubled quotes stand for one. The end of the token is returned:
// past the closing quote, or the end of the line.
[[gnu::noinline]] const char* QuotedToken(const std::string& text, const char* start, std::string& token)
{
    const char* const end = text.data() + text.size();
    const char* p = start + 1;
    token.clear();
    while (p < end) {
        const char c = *p++;
        if (c != '"') {
            token += c;
        } else if (p < end && *p == '"') {
            token += '"';
            ++p;
        } else {
            break;
        }
    }
    return p;
}

char LowerCase(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// The token in lower case, kept in store (which may hold the token).
[[gnu::noinline]] std::string_view Lowered(std::string_view token, std::string& store)
{
    if (token.data() != store.data())
        store.assign(token);
    for (char& c : store)
        c = LowerCase(c);
    return store;
}

// Whether the token is the (lower-case) word, its letters in either case.
bool IsWordInAnyCase(std::string_view token, std::string_view word)
{
    if (token.size() != word.size())
        return false;
    for (std::size_t i = 0; i < token.size(); ++i)
        if (LowerCase(token[i]) != word[i])
            return false;
    return true;
}

// Whether an unquoted token names an object record: it holds the word
// "object" in either case, not followed by a letter. A record's head is
// such a token also where a damaged line glued it to its neighbours
// ("]Object", "Object5"); the closing total line's "objects" is not.
[[gnu::noinline]] bool NamesObjectRecord(std::string_view token)
{
    constexpr std::string_view Word = "object";
    for (std::size_t at = 0; at + Word.size() <= token.size(); ++at) {
        if (!IsWordInAnyCase(token.substr(at, Word.size()), Word))
            continue;
        const std::size_t after = at + Word.size();
        const char next = after < token.size() ? LowerCase(token[after]) : ' ';
        if (next < 'a' || next > 'z')
            return true;
    }
    return false;
}

} // namespace

[[gnu::noinline]] void ScoreTokenReader::NextDataLine()
{
    do {
        if (AtEnd())
            throw Ebadfile(StringPrintf("File is incomplete at line %d", lineNumber_));
        ReadPhysicalLine();
    } while (IsBlankLine(line_));
    at_ = std::size_t(PastDelimiters(line_.data()) - line_.data());
    // Nothing moves past the line until its tokens are taken, so whether
    // it is the last line is asked once for all of them.
    lastLine_ = AtEnd();
}

std::string_view ScoreTokenReader::ReadTokenView(bool lowerCase)
{
    if (at_ >= line_.size())
        NextDataLine();
    // The last line of a file is never delivered: the closing total line
    // is there so that the data lines before it are.
    if (lastLine_)
        throw Ebadfile(StringPrintf("File is incomplete at line %d", lineNumber_));
    const char* const start = line_.data() + at_;
    std::string_view token;
    const char* end;
    bool upper = true;
    if (*start == '"') {
        end = QuotedToken(line_, start, token_);
        token = token_;
    } else {
        end = UnquotedTokenEnd(line_, start, upper);
        token = std::string_view(start, std::size_t(end - start));
        if (token.size() >= 6 && NamesObjectRecord(token))
            ++objectHeads_;
    }
    at_ = std::size_t(PastDelimiters(end) - line_.data());
    return lowerCase && upper ? Lowered(token, token_) : token;
}

void ScoreTokenReader::BeginSection(int number, bool copy)
{
    EndSection();
    SectionRecords section;
    section.section = number;
    section.line = lineNumber_;
    section.copy = copy;
    sections.push_back(section);
    sectionHeadsFrom_ = objectHeads_;
    sectionOpen_ = true;
    slotsRead_.reset();
}

void ScoreTokenReader::EndSection()
{
    if (objectHeads_ > sectionHeadsFrom_ && !sectionOpen_) {
        // Records before the first section, or after a section was closed:
        // a section of their own that no stave holds.
        SectionRecords stray;
        stray.section = -1;
        sections.push_back(stray);
        sectionOpen_ = true;
    }
    if (!sectionOpen_)
        return;
    sections.back().heads += objectHeads_ - sectionHeadsFrom_;
    sectionHeadsFrom_ = objectHeads_;
    sectionOpen_ = false;
}

void ScoreTokenReader::RecordRead(int number, RecordOutcome outcome)
{
    if (sections.empty() || !sectionOpen_)
        BeginSection(-1);
    SectionRecords& section = sections.back();
    ++section.read;
    if (slotsRead_.test(std::size_t(number)))
        ++section.numberTaken;
    slotsRead_.set(std::size_t(number));
    outcomes_[std::size_t(number)] = outcome;
}

void ScoreTokenReader::NameCut()
{
    if (!sections.empty() && sectionOpen_)
        sections.back().nameCut = true;
}

void ScoreTokenReader::TallySection(const TStave& record, int stave)
{
    if (sections.empty() || !sectionOpen_)
        return;
    SectionRecords& section = sections.back();
    section.stave = stave;
    section.count = ObjectCount(record);
    for (int i = 1; i < ObjectSlots; ++i) {
        if (!slotsRead_.test(std::size_t(i)))
            continue;
        if (i > section.count) {
            ++section.pastCount;
            continue;
        }
        switch (outcomes_[std::size_t(i)]) {
        case RecordOutcome::Loaded:
            // A failure may have cleared the object being read.
            if (record.objects[i].typ != otNothing)
                ++section.loaded;
            break;
        case RecordOutcome::Empty: ++section.empty; break;
        case RecordOutcome::UnknownKind: ++section.unknownKind; break;
        case RecordOutcome::Beyond: ++section.beyond; break;
        }
    }
}

std::string ScoreTokenReader::ReadTokenLine(bool lowerCase)
{
    return std::string(ReadTokenView(lowerCase));
}

bool ScoreTokenReader::TakeShortNumber(std::int32_t& value)
{
    if (at_ >= line_.size() || lastLine_)
        return false;
    const char* p = line_.data() + at_;
    const bool negative = *p == '-';
    const char* const digits = p += negative;
    std::uint32_t v = 0;
    for (std::uint32_t d; (d = std::uint32_t(static_cast<unsigned char>(*p)) - '0') <= 9; ++p)
        v = v * 10 + d;   // wraps harmlessly past nine digits, which are not taken
    const std::size_t count = std::size_t(p - digits);
    if (count == 0 || count > 9)
        return false;
    const std::uint8_t after = ClassOf(*p);
    if (after != ByteDelimiter && !(after == ByteZero && p == line_.data() + line_.size()))
        return false;
    value = negative ? -std::int32_t(v) : std::int32_t(v);
    at_ = std::size_t(PastDelimiters(p) - line_.data());
    return true;
}

std::int32_t ScoreTokenReader::ReadIntToken(std::int32_t def)
{
    std::int32_t value;
    if (TakeShortNumber(value))
        return value;
    return ParseInt(ReadTokenView(true), value) ? value : def;
}

bool ScoreTokenReader::ReadPositionToken(std::int32_t def, std::int32_t lo, std::int32_t hi, std::int32_t& value)
{
    std::int32_t whole;
    if (TakeShortNumber(whole)) {
        value = whole;
        return whole >= lo && whole <= hi;
    }
    const std::string_view token = ReadTokenView(true);
    if (ParseInt(token, whole)) {
        value = whole;
        return whole >= lo && whole <= hi;
    }
    value = def;
    std::string_view number(token);
    if (!number.empty() && number.front() == '+')
        number.remove_prefix(1);
    double real = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), real);
    if (number.empty() || end != number.data() + number.size())
        return true;
    if (error == std::errc::result_out_of_range)
        return false;
    return error != std::errc() || !(real < lo || real > hi);
}

std::string ScoreTokenReader::ReadTextToken()
{
    std::string text = UnescapeText(ReadTokenView(false));
    return utf8Texts_ ? Utf8ToCp1252(text) : text;
}

bool ScoreTokenReader::ReadFlagToken()
{
    const std::string_view token = ReadTokenView(false);
    return !token.empty() && (token[0] == 'T' || token[0] == 'Y');
}

std::uint16_t ScoreTokenReader::ReadRatioToken()
{
    const std::string_view token = ReadTokenView(true);
    std::size_t slash = token.find('/');
    std::int32_t n, m;
    if (slash == std::string_view::npos || !ParseInt(token.substr(0, slash), n)
        || !ParseInt(token.substr(slash + 1), m))
        return 0;
    return std::uint16_t((n & 0xFF) | ((m & 0xFF) << 8));
}

int ScoreTokenReader::ReadDurationToken()
{
    return DurationCodeOf(ReadTokenView(true));
}

int ScoreTokenReader::ReadClefToken()
{
    if (version <= 511)
        return ReadIntToken(0);
    return ClefKindOf(ReadTokenView(true));
}

void ScoreTokenReader::SkipToToken(std::string_view word)
{
    while (ReadTokenView(true) != word) {
    }
}

namespace {

// Reads up to the "[" that opens the file header or the score section (what,
// whose word is on line `line`; words, the section's own words). Whatever
// stands before the "[" is passed over, as it always was, unless it is one
// of the section's words: then the "[" is missing, and the keys that follow
// are not read as the next part of the file's.
template <std::size_t N>
void SkipToOpening(ScoreTokenReader& reader, const char* what, int line, const std::string_view (&words)[N])
{
    for (std::string_view token = reader.ReadTokenView(true); token != "["; token = reader.ReadTokenView(true)) {
        if (IsOneOf(token, words))
            throw Ebadsection(StringPrintf(
                "Reading stopped at line %d, where \"%s\" stands in place of the \"[\" that opens %s (line %d)",
                reader.lineNumber(), ShownToken(token).c_str(), what, line));
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Sections

HeaderRead ReadFileHeader(Score& score, ScoreTokenReader& reader, double& ppiRatio, int& version)
{
    TScoreSettings& st = score.ScoreSettings;
    st.maker.clear();
    st.progver.clear();
    st.datestamp.clear();
    st.fileversion = 0;
    version = 0;
    try {
        const int headerLine = reader.lineNumber();
        SkipToOpening(reader, "the file header", headerLine, FileHeaderWords);
        for (std::string key = reader.ReadTokenLine(true); key != "]"; key = reader.ReadTokenLine(true)) {
            if (key == "score")
                throw Ebadsection(StringPrintf("Reading stopped at line %d, where the score section begins before the "
                                               "\"]\" that closes the file header (line %d)",
                                               reader.lineNumber(), headerLine));
            if (key == "fileversion")
                version = reader.ReadIntToken(MaxInt);
            else if (key == "maker")
                st.maker = Cut(reader.ReadTextToken(), 20);
            else if (key == "progver")
                st.progver = Cut(reader.ReadTextToken(), 20);
            else if (key == "datestamp")
                st.datestamp = Cut(reader.ReadTextToken(), 30);
            else if (key == "screenppi")
                ppiRatio = double(reader.ReadIntToken(96)) / ScreenPixelsPerInch;
        }
    } catch (const Ebadsection& e) {
        reader.failure = e.what();
        return HeaderRead::Damaged;
    } catch (const Ebadfile&) {
        return HeaderRead::Damaged;
    }
    reader.version = version;
    if (version > ScoreFileVersion) {
        std::string question = StringPrintf(LoadStr(sidLaterVersion).c_str(), ProgramName);
        if (AskQuestion("Warning", question, QuestionButtons::OKCancel, mrOK) == mrCancel)
            return HeaderRead::Declined;
    }
    st.fileversion = std::uint16_t(version);
    return HeaderRead::Read;
}

void ReadFonts(Score& score, ScoreTokenReader& reader, int fontOffset)
{
    for (int slot = fontOffset + 1; slot < FontTableSize; ++slot) {
        TFont& f = score.FontTable[slot];
        f.charset = 1;
        f.size = 8;
        f.style = 0;
    }
    for (int i = 0; i < FontTableSize; ++i)
        score.FontRemap[i] = std::uint8_t(std::min(FontTableSize - 1, fontOffset + i));
    for (std::string token = reader.ReadTokenLine(true); token != "]"; token = reader.ReadTokenLine(true)) {
        if (token != "font")
            continue;
        const std::int32_t i = reader.ReadIntToken(0);
        TFont font{"", 12, 0, 1};
        reader.SkipToToken("[");
        for (std::string key = reader.ReadTokenLine(true); key != "]"; key = reader.ReadTokenLine(true)) {
            if (key == "fname")
                font.name = reader.ReadTextToken();
            else if (key == "fsize")
                font.size = reader.ReadIntToken(12);
            else if (key == "fstyle")
                font.style = LettersToFontStyle(reader.ReadTextToken());
            else if (key == "fcharset")
                font.charset = std::uint8_t(reader.ReadIntToken(1));
            else if (key == "fcolour")
                reader.ReadIntToken(0);
        }
        if (i < 0 || fontOffset + i >= FontTableSize)
            Refuse(reader, "Font number", i);
        if (i > 0 || fontOffset == 0) {
            score.FontTable[fontOffset + i] = font;
            score.FontRemap[i] = std::uint8_t(fontOffset + i);
            if (fontOffset + i == 0)
                score.ScoreSettings.barNumberFont = score.FontTable[0];
        }
    }
    ClearFontMarkCache();
}

namespace {

// Blanks the slots after the first `cleared` up to slot `last` (at most
// 251) of a record from NewUnclearedStave.
void ClearSlotsUpTo(TStave& stave, int last, int& cleared)
{
    last = std::min(last, MaxObjects);
    for (int i = cleared + 1; i <= last; ++i)
        ClearObject(stave.objects[i]);
    cleared = std::max(cleared, last);
}

} // namespace

[[gnu::flatten, gnu::noinline]] void ReadObject(const Score& score, ScoreTokenReader& reader, TStave& stave, bool skipObjectZero,
                int* slotsCleared)
{
    const std::int32_t number = reader.ReadIntToken(0);
    reader.SkipToToken("[");
    if (number == 0 && skipObjectZero) {
        reader.SkipToToken("]");
        return;
    }
    if (number < 1 || number > MaxObjects)
        Refuse(reader, "Object number", number);
    if (slotsCleared)
        ClearSlotsUpTo(stave, number, *slotsCleared);
    reader.objectInProgress = number;
    TScoreObject& o = stave.objects[number];
    bool beyond = false;
    // A record names its kind; one that names none, or a kind the program
    // does not know, is left out and counted, never taken for another kind.
    int type = -1;
    int textsCut = 0;
    for (std::string_view key = reader.ReadTokenView(true); key != "]"; key = reader.ReadTokenView(true)) {
        if (key == "typ") {
            type = ObjectTypeOfKeyword(reader.ReadTokenView(true));
            ResetObjectForType(o, type >= 0 ? type : otNothing);
            continue;
        }
        const RecordPair* pair = FindObjectPair(key);
        if (!pair)
            continue;
        switch (pair->form) {
        case PairForm::Number:
        case PairForm::Hex: {
            std::int32_t v;
            if (pair->position) {
                if (reader.ReadPositionToken(pair->fallback, pair->checkLo, pair->checkHi, v))
                    StoreField(&o, *pair, v);
                else
                    beyond = true;
                break;
            }
            v = reader.ReadIntToken(pair->fallback);
            if (pair->checkHi >= pair->checkLo && (v < pair->checkLo || v > pair->checkHi))
                Refuse(reader, pair->key, v);
            if (pair->fontRef)
                v = score.FontRemap[std::uint8_t(v)];
            StoreField(&o, *pair, v);
            break;
        }
        case PairForm::Flag:
        case PairForm::FlagOne: StoreField(&o, *pair, reader.ReadFlagToken() ? 1 : 0); break;
        case PairForm::FlagBit:
            if (reader.ReadFlagToken())
                StoreField(&o, *pair, LoadField(&o, *pair) | pair->mask);
            break;
        case PairForm::GlobalBit: {
            std::int32_t v = LoadField(&o, *pair);
            StoreField(&o, *pair, reader.ReadFlagToken() ? (v | 1) : (v & ~1));
            break;
        }
        case PairForm::Text:
            if (!StoreText(&o, *pair, reader.ReadTextToken()))
                ++textsCut;
            break;
        case PairForm::Duration: StoreField(&o, *pair, reader.ReadDurationToken()); break;
        case PairForm::Clef: StoreField(&o, *pair, reader.ReadClefToken()); break;
        case PairForm::Letter: StoreField(&o, *pair, AlignmentOf(reader.ReadTokenView(false))); break;
        case PairForm::Ratio: StoreField(&o, *pair, reader.ReadRatioToken()); break;
        case PairForm::Real:
        case PairForm::JoinedText:
            // Written for people only; the value is passed over so that it
            // is never taken for a key.
            reader.ReadTokenView(false);
            break;
        }
    }
    using Outcome = ScoreTokenReader::RecordOutcome;
    Outcome outcome = Outcome::Loaded;
    if (beyond)
        outcome = Outcome::Beyond;
    else if (type < 0)
        outcome = Outcome::UnknownKind;
    else if (type == otNothing)
        outcome = Outcome::Empty;
    if (outcome == Outcome::Beyond || outcome == Outcome::UnknownKind)
        ClearObject(o);
    reader.RecordRead(number, outcome);
    if (outcome == Outcome::Loaded)
        reader.sections.back().textsCut += textsCut;
    reader.objectInProgress = 0;
}

namespace {

// One stave section, from the token after "STAVE" and its number. The
// prepared record is filled in place so that a failure can keep what was
// read.
[[gnu::flatten]] void ReadStaveBody(Score& score, ScoreTokenReader& reader, TStave& stave, bool skipObjectZero,
                                    int& slotsCleared)
{
    reader.SkipToToken("[");
    bool midiDRead = false;
    // Most keys are "Object", as the writer spells it: it is recognised in
    // any case without a copy, the other keys are lower-cased.
    for (std::string_view token = reader.ReadTokenView(false); token != "]"; token = reader.ReadTokenView(false)) {
        if (token == "Object" || IsWordInAnyCase(token, "object")) {
            ReadObject(score, reader, stave, skipObjectZero, &slotsCleared);
            continue;
        }
        std::string key(token);
        for (char& c : key)
            c = LowerCase(c);
        if (key == "startpage") {
            score.ScoreSettings.startpage = std::uint16_t(reader.ReadIntToken(MaxInt));
            continue;
        }
        const RecordPair* pair = FindStavePair(key);
        if (!pair)
            continue;
        switch (pair->form) {
        case PairForm::Text:
            if (!StoreText(&stave, *pair, reader.ReadTextToken()))
                reader.NameCut();
            break;
        case PairForm::Flag: StoreField(&stave, *pair, reader.ReadFlagToken() ? 1 : 0); break;
        default: {
            const bool midiD = key == "midid";
            std::int32_t v = reader.ReadIntToken(midiD ? stave.midiU : pair->fallback);
            if (pair->checkHi >= pair->checkLo && (v < pair->checkLo || v > pair->checkHi))
                Refuse(reader, pair->key, v);
            StoreField(&stave, *pair, v);
            midiDRead = midiDRead || midiD;
            break;
        }
        }
    }
    // The writer leaves midiD out when it equals midiU.
    if (!midiDRead)
        stave.midiD = stave.midiU;
    ClearSlotsUpTo(stave, stave.nobj, slotsCleared);
}

// What follows the last stave section, read to the end of the file: a
// section that the stave count leaves out begins a section of its own, and
// the records in it, or after the last section's end, are counted there.
// The sections numbered first..readBelow - 1 were read: another of those
// numbers is a copy.
void ReadRestOfFile(ScoreTokenReader& reader, int first, int readBelow)
{
    try {
        for (;;) {
            if (reader.ReadTokenView(true) == "stave") {
                const std::int32_t number = reader.ReadIntToken(MaxInt);
                reader.BeginSection(number, number >= first && number < readBelow);
            }
        }
    } catch (const Ebadfile&) {
        // The end of the file.
    }
    reader.EndSection();
}

// The stave sections stored without a gap from the first: the run so far,
// lengthened over what is stored after it.
std::uint16_t StoredRun(const std::vector<bool>& stored, std::uint16_t run)
{
    while (std::size_t(run + 1) < stored.size() && stored[std::size_t(run + 1)])
        ++run;
    return run;
}

} // namespace

void ReadStaveSection(Score& score, ScoreTokenReader& reader, TStave& stave)
{
    int slotsCleared = MaxObjects;   // the record is blank already
    ReadStaveBody(score, reader, stave, false, slotsCleared);
}

void ReadStaves(Score& score, ScoreTokenReader& reader, int staveCount, int staveOffset, bool partial, bool ignoreStaveZero,
                std::uint16_t& storedCount)
{
    std::vector<bool> stored(std::size_t(staveCount) + 1, false);
    storedCount = 0;
    const int first = partial ? 1 : 0;
    // Every section before section k has been read.
    int k = first;
    for (; k <= staveCount; ++k) {
        std::unique_ptr<TStave> prepared;
        int slotsCleared = 0;
        const bool store = !(ignoreStaveZero && k == 0);
        const int slot = k + staveOffset;
        auto keep = [&] {
            reader.TallySection(*prepared, slot);
            const SectionRecords& section = reader.sections.back();
            if (section.beyond > 0)
                reader.leftOut.push_back({slot, section.beyond});
            score.Staves[slot] = std::move(prepared);
            stored[std::size_t(k)] = true;
            storedCount = StoredRun(stored, storedCount);
        };
        try {
            // A section of a number read before is a second copy (a block
            // written twice by a hand edit, or two versions merged
            // carelessly): it is passed over, and the next one looked for.
            std::int32_t number = 0;
            do {
                reader.SkipToToken("stave");
                number = reader.ReadIntToken(MaxInt);
                reader.BeginSection(number, number >= first && number < k);
            } while (number < k);
            if (number != k) {
                // A section missing, or misnumbered: the reading stops here.
                reader.failure = StringPrintf(
                    "Reading stopped at line %d, where %s begins in place of that of %s", reader.lineNumber(),
                    number == MaxInt ? "a stave section without a number" : ("the section of " + StaveOfSection(number)).c_str(),
                    StaveOfSection(k).c_str());
                break;
            }
            prepared = NewUnclearedStave();
            slotsCleared = 0;
            prepared->lines = 5;
            ReadStaveBody(score, reader, *prepared, !store || partial, slotsCleared);
            const int records = reader.sections.back().read;
            if (store && records != ObjectCount(*prepared))
                reader.miscounted.push_back({slot, records, ObjectCount(*prepared)});
            if (store)
                keep();
        } catch (const Erefusedfile& e) {
            // A value of this stave that cannot be used: the staves before
            // it are kept, as when the file ends here, and this one is not.
            reader.objectInProgress = 0;
            reader.failure = StringPrintf("Reading stopped at line %d, in the section of %s, which begins at line %d: it "
                                          "holds a value the program cannot use (%s)",
                                          reader.lineNumber(), StaveOfSection(k).c_str(), reader.sections.back().line,
                                          e.what());
            TellReadError(reader);
            throw Ebadfile(e.what());
        } catch (const Ebadfile& e) {
            // The file ended where its count said stave k would begin, every
            // stave before it read: only the count was wrong.
            if (!prepared && k >= 2 && storedCount == k - 1 && EverySectionKept(reader)) {
                reader.staveCountAbove = StaveCountAbove{staveCount, storedCount, reader.lineNumber()};
                reader.failure = e.what();
                throw;
            }
            reader.failure =
                prepared ? StringPrintf("Reading stopped at line %d, where the file ends inside the section of %s, which "
                                        "begins at line %d",
                                        reader.lineNumber(), StaveOfSection(k).c_str(), reader.sections.back().line)
                         : StringPrintf("Reading stopped at line %d, where the file ends without the section of %s that "
                                        "its stave count (%d) calls for",
                                        reader.lineNumber(), StaveOfSection(k).c_str(), staveCount);
            // Keep the stave being read, without the object that was being
            // read when the file failed; one that failed between records
            // (at the stave's closing bracket on the file's last line) loses
            // none of the records read whole.
            if (prepared && store) {
                if (int i = reader.objectInProgress; i > 0) {
                    ClearObject(prepared->objects[i]);
                    if (prepared->nobj > 0)
                        --prepared->nobj;
                }
                ClearSlotsUpTo(*prepared, prepared->nobj, slotsCleared);
                keep();
            }
            reader.objectInProgress = 0;
            TellReadError(reader);
            throw;
        }
    }
    if (storedCount < staveCount)
        TellReadError(reader);   // a section was missing or misnumbered
    ReadRestOfFile(reader, first, k);
}

int ReadScoreSection(Score& score, ScoreTokenReader& reader, const FrameSettings& frame, int staveOffset, bool readStavesToo,
                     bool ignoreStaveZero, const ScoreSectionTarget& target, int fontOffset, ScoreSectionValues& values)
{
    TScoreSettings& st = *target.settings;
    TPageRecord& page = *target.page;
    if (staveOffset == 0) {
        st.description.clear();
        st.title.clear();
        st.playwhat = 0;
        st.spacing = 3;
        st.pulse = 3;
        st.temperament = 0;
    }
    *target.staveSize = 0.3;
    // What the file does not give is the default page's (the writer leaves
    // out no gutter and portrait).
    page = DefaultOrStartingPage(frame);
    page.gutter = 0;
    page.landscape = 0;
    values = ScoreSectionValues{};
    st.startpage = 1;
    st.bagpipe = false;
    st.pnpos = 4;
    st.pnpg1 = true;
    st.pnfstyle = 0;
    st.spin = 0;
    st.barnumtype = 0;
    st.boxedbarnums = false;
    st.proximity = 0;
    st.playgracenotes = false;
    st.tempo = 120;
    st.fullbarrest = 1;
    st.withpn = false;
    // The writer leaves these out at these values.
    st.neaten1 = 1;
    st.quartertones = false;
    st.barnumfreq = 0;
    st.pnstyle = 0;
    st.pnalt = false;
    st.xtst = 0;

    std::int32_t staves = 0;
    const int sectionLine = reader.lineNumber();
    // Where the file may end: before the section's "[", in its own keys or in
    // its font table.
    const char* part = "the score section";
    int partLine = sectionLine;
    try {
        SkipToOpening(reader, "the score section", sectionLine, ScoreSectionWords);
        for (std::string key = reader.ReadTokenLine(true); key != "["; key = reader.ReadTokenLine(true)) {
            if (key == "title")
                st.title = Cut(reader.ReadTextToken(), 255);
            else if (key == "description")
                st.description = Cut(reader.ReadTextToken(), 255);
            else if (key == "staves") {
                staves = reader.ReadIntToken(MaxInt);
                if (staves < 0 || staves > MaxStaves - staveOffset)
                    Refuse(reader, "Stave count", staves);
            } else if (key == "playwhat")
                st.playwhat = std::uint8_t(reader.ReadIntToken(MaxInt));
            else if (key == "instrument")
                values.bagpipeSwitch = reader.ReadIntToken(MaxInt);
            else if (key == "spin")
                st.spin = std::uint8_t(reader.ReadIntToken(MaxInt));
            else if (key == "neaten1")
                st.neaten1 = std::uint8_t(reader.ReadIntToken(1));
            else if (key == "fullbarrest")
                st.fullbarrest = std::uint8_t(reader.ReadDurationToken());
            else if (key == "withpn")
                st.withpn = reader.ReadFlagToken();
            else if (key == "pnpg1")
                st.pnpg1 = reader.ReadFlagToken();
            else if (key == "pnalt")
                st.pnalt = reader.ReadFlagToken();
            else if (key == "pnpos")
                st.pnpos = std::uint8_t(reader.ReadIntToken(4));
            else if (key == "pnstyle")
                st.pnstyle = std::uint8_t(reader.ReadIntToken(0));
            else if (key == "pnfstyle")
                st.pnfstyle = LettersToFontStyle(reader.ReadTextToken());
            else if (key == "quartertones")
                st.quartertones = reader.ReadFlagToken();
            else if (key == "natks")
                score.natks = reader.ReadFlagToken() ? 1 : 0;
            else if (key == "spacing")
                st.spacing = std::uint8_t(reader.ReadIntToken(MaxInt));
            else if (key == "pulse")
                st.pulse = std::uint8_t(reader.ReadIntToken(3));
            else if (key == "preprocess")
                reader.ReadFlagToken();
            else if (key == "startpage")
                st.startpage = std::uint16_t(reader.ReadIntToken(1));
            else if (key == "barnumtype")
                st.barnumtype = std::uint8_t(reader.ReadIntToken(0));
            else if (key == "boxedbarnums")
                st.boxedbarnums = reader.ReadFlagToken();
            else if (key == "barnumfreq")
                st.barnumfreq = std::uint8_t(reader.ReadIntToken(5));
            else if (key == "tempo")
                st.tempo = std::int16_t(reader.ReadIntToken(120));
            else if (key == "proximity")
                st.proximity = std::uint8_t(reader.ReadIntToken(0));
            else if (key == "playgracenotes" || key == "playgrace")
                st.playgracenotes = reader.ReadFlagToken();
            else if (key == "temperament")
                st.temperament = std::uint8_t(reader.ReadIntToken(0));
            else if (key == "xtst")
                st.xtst = std::uint8_t(reader.ReadIntToken(0));
            else if (key == "template")
                values.isTemplate = reader.ReadFlagToken();
            else if (key == "partial")
                values.partial = reader.ReadFlagToken();
            else if (key == "stavesize")
                *target.staveSize = PageMeasure(reader, reader.ReadIntToken(300), true, "Stave size");
            else if (key == "width")
                page.width = PageMeasure(reader, reader.ReadIntToken(MaxInt), true, "Page width");
            else if (key == "height")
                page.height = PageMeasure(reader, reader.ReadIntToken(MaxInt), true, "Page height");
            else if (key == "headm")
                page.headerMargin = PageMeasure(reader, reader.ReadIntToken(MaxInt), false, "Header margin");
            else if (key == "footm")
                page.footerMargin = PageMeasure(reader, reader.ReadIntToken(MaxInt), false, "Footer margin");
            else if (key == "topm")
                page.topMargin = PageMeasure(reader, reader.ReadIntToken(MaxInt), false, "Top margin");
            else if (key == "botm")
                page.bottomMargin = PageMeasure(reader, reader.ReadIntToken(MaxInt), false, "Bottom margin");
            else if (key == "leftm")
                page.leftMargin = PageMeasure(reader, reader.ReadIntToken(MaxInt), false, "Left margin");
            else if (key == "rightm")
                page.rightMargin = PageMeasure(reader, reader.ReadIntToken(MaxInt), false, "Right margin");
            else if (key == "gutm")
                page.gutter = PageMeasure(reader, reader.ReadIntToken(MaxInt), false, "Gutter");
            else if (key == "facing")
                page.facing = reader.ReadFlagToken() ? 1 : 0;
            else if (key == "landscape")
                page.landscape = reader.ReadFlagToken() ? 1 : 0;
            else if (key == "patch")
                st.bagpipe = reader.ReadIntToken(0) != 0;
            else if (key == "nfonts")
                values.nfonts = reader.ReadIntToken(0);
        }
        if (values.isTemplate)
            st.description.clear();
        if (!readStavesToo) {
            *target.staveCount = std::uint16_t(staves);
            return 0;
        }
        // The score counts the staves actually stored, none until then.
        *target.staveCount = 0;
        part = "the font table";
        partLine = reader.lineNumber();
        ReadFonts(score, reader, fontOffset);
        ReadStaves(score, reader, staves, staveOffset, values.partial, ignoreStaveZero, *target.staveCount);
    } catch (const Erefusedfile&) {
        throw;
    } catch (const Ebadsection&) {
        throw;
    } catch (const Ebadfile&) {
        // The staves tell where they stopped; the keys and fonts before them
        // can only end with the file.
        if (reader.failure.empty())
            reader.failure = StringPrintf("Reading stopped at line %d, where the file ends inside %s, which begins at "
                                          "line %d",
                                          reader.lineNumber(), part, partLine);
        TellReadError(reader);
        return 1;
    }
    return 0;
}

ScoreReadResult ReadScoreFile(const std::string& fileName, Score& score, const FrameSettings& frame)
{
    ScoreReadResult result;
    FileHeaderLines.clear();
    ScoreTokenReader reader(fileName);

    ScoreSnapshot snapshot;
    snapshot.Take(score);
    // Without a readable header and score section there is nothing to
    // open: the error says where the file ended and what it lacked.
    const auto damaged = [&](std::string error) {
        snapshot.Restore(score);
        result.code = ScoreReadCode::Damaged;
        result.error = std::move(error);
        return result;
    };
    try {
        reader.SkipToToken("fileheader");
    } catch (const Ebadfile&) {
        return damaged(StringPrintf("The file ends at line %d without its file header.", reader.lineNumber()));
    }
    const int headerLine = reader.lineNumber();
    switch (ReadFileHeader(score, reader, result.ppiRatio, result.version)) {
    case HeaderRead::Read: break;
    case HeaderRead::Damaged:
        if (!reader.failure.empty())
            return damaged(reader.failure + ".");
        return damaged(StringPrintf("The file ends at line %d inside its file header, which begins at line %d.",
                                    reader.lineNumber(), headerLine));
    case HeaderRead::Declined:
        snapshot.Restore(score);
        result.code = ScoreReadCode::Declined;
        return result;
    }
    try {
        reader.SkipToToken("score");
    } catch (const Ebadfile&) {
        return damaged(StringPrintf("The file ends at line %d without its score section.", reader.lineNumber()));
    }
    try {
        ScoreSectionValues values;
        const ScoreSectionTarget target{&score.NStaves, &score.StaveSize, &score.PageLayout, &score.ScoreSettings};
        ReadScoreSection(score, reader, frame, 0, true, false, target, 0, values);
        result.partial = values.partial;
        result.isTemplate = values.isTemplate;
        result.nfonts = values.nfonts;
        result.bagpipeSwitch = values.bagpipeSwitch;
    } catch (const Ebadsection& e) {
        return damaged(std::string(e.what()) + ".");
    } catch (const Erefusedfile& e) {
        snapshot.Restore(score);
        ErrorBox(ScoreNotLoadedText(fileName, e.what()));
        result.code = ScoreReadCode::Refused;
        result.error = e.what();
        return result;
    }
    reader.EndSection();
    snapshot.Merge(score);
    result.damaged = reader.damaged;
    if (reader.damaged)
        result.error = reader.failure.empty() ? "Part of the file could not be read" : reader.failure;
    result.staveCountAbove = reader.staveCountAbove;
    for (const LeftOutObjects& stave : reader.leftOut)
        if (stave.stave <= score.NStaves)
            result.leftOut.push_back(stave);
    for (const MiscountedStave& stave : reader.miscounted)
        if (stave.stave <= score.NStaves)
            result.miscounted.push_back(stave);
    result.sections = std::move(reader.sections);
    for (SectionRecords& section : result.sections) {
        // A stave stored after a gap is not kept.
        if (section.stave > score.NStaves) {
            section.stave = -1;
            section.loaded = 0;
        }
    }

    if (score.NStaves == 0) {
        score.NStaves = 1;
        SetupEmptyStave(AllocateStave(score, 1), score.ScoreSettings);
        result.code = ScoreReadCode::NoStaves;
    }
    std::vector<SectionRecords*> sectionOf(std::size_t(score.NStaves) + 1, nullptr);
    for (SectionRecords& section : result.sections)
        if (section.stave >= 0)
            sectionOf[std::size_t(section.stave)] = &section;
    for (int s = 1; s <= score.NStaves; ++s) {
        if (!score.Staves[s])
            continue;
        const int pieces = ObjectsHeld(score.Stave(s));
        UpdateTextChains(score, s);
        if (SectionRecords* section = sectionOf[std::size_t(s)])
            section->joined += pieces - ObjectsHeld(score.Stave(s));
        if (result.version < 600)
            ConvertTextUnderscores(score, s, AllTextRoles);
    }
    return result;
}
