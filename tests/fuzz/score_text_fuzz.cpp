// The text score reader on a plain file, through the whole load as the
// score window runs it (the input is the file as it is): besides crashes,
// hangs and leaks, an object lost without a word fails. Whatever the file
// gives a stave and the stave does not hold after the load must be told in
// the load's messages, stave by stave (a record of the empty kind too); a
// text cut must be told; every record head at the start of a line must have
// been seen by the reader. Half the inputs are made by changing the file as
// damage and hand edits change it (a line gone or doubled, a stave section
// written twice, a stray quote, a record's number or kind changed, a
// stave's end or count changed, a text or a stave's name lengthened), the other half by libFuzzer's own changes
// of bytes.

#include "fuzz_support.h"

#include "files/line_codec.h"
#include "files/load_score.h"
#include "model/frame.h"
#include "model/frame_settings.h"
#include "model/score.h"
#include "model/score_window.h"
#include "model/undo_ring.h"
#include "platform/files.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

// Quiet boxes that count what they show.
class CountingBoxes : public fuzz::QuietBoxes {
public:
    void Show(MessageKind, const std::string&, const std::string&) override { ++shown; }
    int shown = 0;
};

// The lines of the file that begin with an object record's head, as the
// writer writes it ("Object 3 [ ..."), after the delimiters the reader
// passes over: the signature line and the last line are never read for
// tokens, and are not counted.
int RecordHeadLines(std::string_view file)
{
    platform::TextLineSpan line = platform::NextTextLine(file, 0);
    const std::int32_t key = KeyOfSignature(platform::WithoutByteOrderMark(file.substr(0, line.end)));
    int heads = 0;
    for (std::size_t at = line.next; at < file.size(); at = line.next) {
        line = platform::NextTextLine(file, at);
        if (line.next >= file.size())
            break;
        const std::string plain = DecodeLine(file.substr(at, line.end - at), key);
        const std::size_t first = plain.find_first_not_of(" \t;=");
        if (first == std::string::npos || plain.size() - first < 6)
            continue;
        bool word = true;
        for (std::size_t i = 0; i < 6; ++i)
            word = word && (plain[first + i] | 0x20) == "object"[i];
        const char after = plain.size() - first > 6 ? char(plain[first + 6] | 0x20) : ' ';
        if (word && (after < 'a' || after > 'z'))
            ++heads;
    }
    return heads;
}

[[noreturn]] void SilentLoss(const char* what, const StaveLoadLosses& s, int held)
{
    std::fprintf(stderr,
                 "silent loss (%s): stave %d%s: %d records, %d joined, %d told, %d held after the load\n",
                 what, s.stave, s.kept ? "" : " (not kept)", s.records, s.joined, s.Told(), held);
    std::abort();
}

// The file's lines, each with its line ending.
std::vector<std::string> LinesOf(std::string_view file)
{
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < file.size();) {
        std::size_t end = file.find('\n', at);
        end = end == std::string_view::npos ? file.size() : end + 1;
        lines.emplace_back(file.substr(at, end - at));
        at = end;
    }
    return lines;
}

// One change of the kinds that damage and hand edits make, to a line
// picked at random; false when the file gave it nothing to change.
bool ChangeLikeDamage(std::vector<std::string>& lines, std::mt19937& random)
{
    if (lines.size() < 2)
        return false;
    auto pick = [&random](std::size_t n) { return std::size_t(random() % n); };
    // A line that holds `what`, looked for from a random line on.
    auto lineWith = [&](std::string_view what) -> std::string* {
        const std::size_t from = pick(lines.size());
        for (std::size_t k = 0; k < lines.size(); ++k) {
            std::string& line = lines[(from + k) % lines.size()];
            if (line.find(what) != std::string::npos)
                return &line;
        }
        return nullptr;
    };
    // The number after `key` in the line, replaced.
    auto renumber = [&](std::string_view key, std::int64_t value) {
        std::string* line = lineWith(key);
        if (!line)
            return false;
        const std::size_t at = line->find(key) + key.size();
        const std::size_t end = line->find_first_not_of("-0123456789", at);
        line->replace(at, (end == std::string::npos ? line->size() : end) - at, std::to_string(value));
        return true;
    };
    // A stave section's lines, from its "STAVE" line to the next one or the
    // last line: {first, end}; {0, 0} when the file has none.
    auto staveBlock = [&]() -> std::pair<std::size_t, std::size_t> {
        std::vector<std::size_t> starts;
        for (std::size_t k = 1; k + 1 < lines.size(); ++k)
            if (lines[k].rfind("STAVE ", 0) == 0)
                starts.push_back(k);
        if (starts.empty())
            return {0, 0};
        const std::size_t which = pick(starts.size());
        const std::size_t first = starts[which];
        return {first, which + 1 < starts.size() ? starts[which + 1] : lines.size() - 1};
    };
    static const char* const kinds[] = {"nte", "null", "tie", "clef", "note", "barl", "text", "curv", "", "NOTE"};
    switch (pick(10)) {
    case 0: lines.erase(lines.begin() + std::ptrdiff_t(1 + pick(lines.size() - 1))); return true;
    case 1: {
        const std::size_t k = 1 + pick(lines.size() - 1);
        lines.insert(lines.begin() + std::ptrdiff_t(k), lines[k]);
        return true;
    }
    case 2: {
        std::string& line = lines[1 + pick(lines.size() - 1)];
        line.insert(pick(line.size() + 1), 1, '"');
        return true;
    }
    case 3: return renumber("Object ", std::int64_t(pick(8)) + 1);
    case 4: {
        std::string* line = lineWith("typ=");
        if (!line)
            return false;
        const std::size_t at = line->find("typ=") + 4;
        line->replace(at, line->find(';', at) == std::string::npos ? 0 : line->find(';', at) - at, kinds[pick(10)]);
        return true;
    }
    case 5: return renumber("maxx ", std::int64_t(pick(900)));
    case 6: return renumber("nobj ", std::int64_t(pick(40)));
    case 7: return renumber("staves ", std::int64_t(pick(8)));
    case 8: {
        // A stave section written twice, after itself or after a later
        // section, as a hand edit or a careless merge leaves it.
        const auto [first, end] = staveBlock();
        if (end == 0)
            return false;
        const std::vector<std::string> block(lines.begin() + std::ptrdiff_t(first), lines.begin() + std::ptrdiff_t(end));
        const std::size_t laterEnd = staveBlock().second;
        const std::size_t at = laterEnd > end ? laterEnd : end;
        lines.insert(lines.begin() + std::ptrdiff_t(at), block.begin(), block.end());
        return true;
    }
    default: {
        // An object's text, or a stave's name beyond what a stave holds.
        const bool name = pick(2) == 0;
        const std::string_view key = name ? "sname \"" : "text \"";
        std::string* line = lineWith(key);
        if (!line)
            return false;
        line->insert(line->find(key) + key.size(), std::string((name ? 250 : 1) + pick(12), char('a' + pick(26))));
        return true;
    }
    }
}

} // namespace

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed)
{
    std::mt19937 random(seed);
    std::vector<std::string> lines = LinesOf(std::string_view(reinterpret_cast<const char*>(data), size));
    if (random() % 2 == 0 || !ChangeLikeDamage(lines, random))
        return LLVMFuzzerMutate(data, size, maxSize);
    std::string file;
    for (const std::string& line : lines)
        file += line;
    const std::size_t kept = std::min(file.size(), maxSize);
    std::memcpy(data, file.data(), kept);
    return kept;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CountingBoxes boxes;
    SetMessageBoxes(&boxes);
    boxes.shown = 0;
    const std::string path = fuzz::WriteScratchFile("score.scv", data, size);
    Score score;
    EditSession session;
    ScoreWindow window(session);
    FrameSettings settings;
    UndoDepth = 0;
    AllocateStave(score, 0);
    LoadScoreResult result;
    try {
        result = LoadScoreFile(score, session, settings, path);
    } catch (const std::system_error&) {
        return 0;
    }
    if (!result.ok || result.olderFormat)
        return 0;

    // Every stave's records are held, or told of.
    int records = 0;
    bool toTell = false;
    for (const StaveLoadLosses& s : result.losses) {
        records += s.records;
        const TStave* stave =
            s.kept && s.stave >= 0 && s.stave <= score.NStaves ? score.Staves[std::size_t(s.stave)].get() : nullptr;
        const int held = stave ? ObjectsHeld(*stave) : 0;
        if (s.records - s.joined - s.Told() > held)
            SilentLoss("records neither held nor told", s, held);
        toTell = toTell || s.Told() > 0 || s.AnyToTell();
    }
    if (toTell && boxes.shown == 0)
        SilentLoss("nothing shown", StaveLoadLosses{}, 0);
    // A file read to its end: every record head was seen.
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    if (!result.damaged && RecordHeadLines(file) > records) {
        std::fprintf(stderr, "silent loss: %d record heads begin lines, the reader saw %d\n", RecordHeadLines(file),
                     records);
        std::abort();
    }
    return 0;
}
