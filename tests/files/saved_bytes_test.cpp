// What a save writes, to the byte: the scores under tests/data (and the
// older binary seeds of the fuzzing) are loaded and written, and the plain
// lines of the file compared with those kept in tests/data/saved/NAME.lines;
// a large random score with every object type and every pair filled is
// written and its lines compared with a digest. Making the save faster must leave
// both as they are. SCORVANE_RENEW_GOLDEN=1 renews the kept lines (and
// prints the digest to put below).
#include "score_file_fixture.h"

#include "files/line_codec.h"
#include "files/load_score.h"
#include "files/object_records.h"
#include "model/frame.h"
#include "model/object_kinds.h"
#include "model/packing.h"
#include "model/program_settings.h"
#include "model/undo_ring.h"
#include "platform/paths.h"

#include <cinttypes>
#include <cstdio>
#include <random>

#include <unistd.h>

namespace scorefile_test {
namespace {

fs::path SourceFolder()
{
    return fs::path(platform::ResourceFolder()).parent_path();
}

bool Renewing()
{
    const char* renew = std::getenv("SCORVANE_RENEW_GOLDEN");
    return renew && std::string(renew) == "1";
}

// The header's lines that name the file, the time and the machine, which
// differ from save to save and from machine to machine.
bool VolatileLine(const std::string& line)
{
    for (const char* key : {"filename ", "datestamp ", "osver ", "memory ", "screentype "})
        if (line.rfind(key, 0) == 0)
            return true;
    return false;
}

// The plain lines of the file a save writes (the coding undone, its key
// letter left out), the volatile lines left out.
std::vector<std::string> SavedLines(Score& score, EditSession& session, FrameSettings& settings)
{
    // Test programs run side by side: each writes a file of its own.
    const fs::path file = fs::temp_directory_path() / ("scorvane_saved_bytes_" + std::to_string(::getpid()) + ".scv");
    std::string error;
    EXPECT_EQ(WriteScoreFile(score, session, settings, file.string(), 0, score.NStaves, -1, false, false, error), ScoreWriteResult::Written)
        << error;
    const std::string text = ReadWholeFile(file);
    fs::remove(file);
    std::vector<std::string> lines;
    std::int32_t key = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view coded(text.data() + at, end - at);
        if (lines.empty()) {
            key = KeyOfSignature(coded);
            std::string signature(coded);
            signature[4] = '?';
            lines.push_back(signature);
        } else {
            lines.push_back(DecodeLine(coded, key));
        }
        at = end + 2;
    }
    std::erase_if(lines, VolatileLine);
    return lines;
}

// The coded lines of a file's text.
std::vector<std::string> CodedLines(const std::string& text)
{
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos)
            end = text.size();
        lines.emplace_back(text, at, end - at);
        at = end + 2;
    }
    return lines;
}

std::vector<std::string> ReadLines(const fs::path& file)
{
    std::vector<std::string> lines;
    std::ifstream in(file, std::ios::binary);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The first lines that differ, "- kept" then "+ now".
std::string Differences(const std::vector<std::string>& kept, const std::vector<std::string>& now)
{
    std::ostringstream out;
    int shown = 0;
    for (std::size_t i = 0; i < std::max(kept.size(), now.size()) && shown < 10; ++i) {
        if (i < kept.size() && i < now.size() && kept[i] == now[i])
            continue;
        ++shown;
        out << "  line " << i + 1 << ":\n";
        if (i < kept.size())
            out << "    - " << kept[i] << "\n";
        if (i < now.size())
            out << "    + " << now[i] << "\n";
    }
    return out.str();
}

class SavedBytes : public ::testing::Test {
protected:
    void SetUp() override
    {
        undoDepth_ = UndoDepth;
        UndoDepth = 0;
        FreshScore();
    }
    // A new, empty score for the next file; the undo depth stays as the
    // test set it.
    void FreshScore()
    {
        ResetScore(score);
        AllocateStave(score, 0);
    }
    void TearDown() override
    {
        ResetScore(score);
        UndoDepth = undoDepth_;
    }

    std::int32_t undoDepth_ = 0;

    Score score;
    EditSession session;
    FrameSettings settings;   // the frame's settings the saves go by
    RecordingMessageBoxes boxes_;
};

TEST_F(SavedBytes, TestScoresSaveAsKept)
{
    // The scores held are those whose lines are kept; renewing keeps the
    // lines of every score of the folders, so a score added later is held
    // once its lines are renewed on purpose.
    const fs::path source = SourceFolder();
    const fs::path keptFolder = source / "tests" / "data" / "saved";
    std::vector<fs::path> scores;
    for (const fs::path& folder : {source / "tests" / "data", source / "tests" / "data" / "regression",
                                   source / "tests" / "fuzz" / "older_binary"})
        for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
            const std::string name = folder.filename().string() + "_" + e.path().filename().string();
            if ((e.path().extension() == ".scv" || e.path().extension() == ".svd")
                && (Renewing() || fs::exists(keptFolder / (name + ".lines"))))
                scores.push_back(e.path());
        }
    std::sort(scores.begin(), scores.end());
    ASSERT_GE(scores.size(), 20u);

    for (const fs::path& file : scores) {
        const std::string name = file.parent_path().filename().string() + "_" + file.filename().string();
        SCOPED_TRACE(name);
        FreshScore();
        ASSERT_TRUE(LoadScoreFile(score, session, FrameSettings{}, file.string()).ok);
        const std::vector<std::string> first = SavedLines(score, session, settings);
        // Saved again unchanged: the stored beam points are not laid out
        // again, and the lines are the same.
        EXPECT_EQ(SavedLines(score, session, settings), first);

        const fs::path kept = keptFolder / (name + ".lines");
        if (Renewing()) {
            fs::create_directories(kept.parent_path());
            std::ofstream out(kept, std::ios::binary);
            for (const std::string& line : first)
                out << line << '\n';
            continue;
        }
        const std::vector<std::string> lines = ReadLines(kept);
        EXPECT_TRUE(lines == first) << kept << " differs:\n" << Differences(lines, first);
    }
}

// A random number below n from the generator's raw output, which is the
// same on every machine (the library's distributions are not).
int Below(std::mt19937& random, int n)
{
    return int(random() % std::uint32_t(n));
}

// Every pair of the object's type gets a value: small numbers and flags set
// at random, texts of a few letters and the codes of the text escapes.
void FillPairs(std::mt19937& random, TScoreObject& o)
{
    for (const RecordPair& pair : ObjectKind(o.typ).pairs) {
        if (pair.when == WriteWhen::ReadOnly || Below(random, 3) == 0)
            continue;
        switch (pair.form) {
        case PairForm::Text:
        case PairForm::JoinedText: {
            std::string text;
            for (int k = Below(random, 12); k > 0; --k)
                text += "ab \"`\x1b\x1c\x1dxyz\xe9"[Below(random, 13)];
            StoreText(&o, pair, text);
            break;
        }
        case PairForm::Real: {
            const float v = float(Below(random, 9)) / 4;
            std::memcpy(reinterpret_cast<std::uint8_t*>(&o) + pair.offset, &v, sizeof v);
            break;
        }
        case PairForm::Number:
        case PairForm::Hex:
            StoreField(&o, pair, Below(random, 5) - (pair.kind == FieldKind::S8 || pair.kind == FieldKind::S16 ? 2 : 0));
            break;
        default: StoreField(&o, pair, Below(random, 3)); break;
        }
    }
}

// Staves of about 200 objects: runs of quavers beamed in fours with ties and
// tuplets, each of the other types among them with its pairs filled at
// random, slurs of three points and two-piece page texts.
void BuildRandomScore(Score& score, EditSession& session, int staves)
{
    std::mt19937 random(20261213);
    ResetLoadSettings(score.ScoreSettings);
    score.FontTable.fill(TFont{"", 8, 0, 1});
    score.FontTable[1] = TFont{"Times New Roman", 11, 2, 1};
    score.FontTable[2] = TFont{"Arial", 9, 0, 1};
    score.PageLayout = TPageRecord{8.268, 11.693, 0.5, 0.6, 0.55, 0.65, 0, 0.3, 0.35, 0, 0};
    score.StaveSize = 0.3;
    score.ScoreSettings.tempo = 120;
    score.ScoreSettings.startpage = 1;
    for (int s = 1; s <= staves; ++s) {
        TStave& st = AllocateStave(score, s);
        st.sy = 100 + (s % 6) * 150;
        st.miny = st.sy - 60;
        st.maxy = st.sy + 60;
        st.minx = 25;
        st.maxx = 2000;
        st.pagen = std::uint16_t(1 + (s - 1) / 6);
        st.lines = 5;
        st.sname = "Stave " + std::to_string(s);
        st.join = s % 3 != 0;
        st.size = std::uint8_t(s % 7 == 0 ? 1 : 0);
        int x = 40;
        auto add = [&](int type, int y) -> TScoreObject& {
            TScoreObject& o = st.objects[++st.nobj];
            ClearObject(o);
            ResetObjectForType(o, type);
            o.x = std::int16_t(x);
            o.y = y;
            return o;
        };
        while (st.nobj < 190 && x < 1900) {
            const int first = st.nobj + 1;
            for (int k = 0; k < 4; ++k) {
                TScoreObject& n = add(otNote, st.sy - 4 * Below(random, 9));
                FillPairs(random, n);
                n.note.d = std::uint8_t(durQuaver + Below(random, 2));
                n.note.p = std::int8_t(Below(random, 15) - 7);
                n.note.rest = 0;
                n.note.b_lf = std::uint8_t(k > 0 ? first + k - 1 : 0);
                n.note.b_rt = std::uint8_t(k < 3 ? first + k + 1 : 0);
                n.note.b_bup = n.note.b_bdn = n.note.boup = n.note.bodn = 0;
                n.note.t_lf = n.note.t_rt = 0;
                n.note.fbx = n.note.fby = 0;
                x += 14;
            }
            if (Below(random, 2) == 0) {
                int prev = 0;
                for (int k = 0; k < 3; ++k) {
                    TScoreObject& c = add(otCurve, st.sy - 30);
                    FillPairs(random, c);
                    c.x = std::int16_t(x - 56 + 20 * k);
                    c.curve.c_lf = std::uint8_t(prev);
                    c.curve.c_rt = 0;
                    if (prev)
                        st.objects[prev].curve.c_rt = std::uint8_t(st.nobj);
                    prev = st.nobj;
                }
            }
            const int type = Below(random, ObjectTypeCount);
            if (type != otNote && type != otCurve && type != otNothing) {
                TScoreObject& o = add(type, st.sy + Below(random, 80) - 40);
                FillPairs(random, o);
                o.sy = std::uint8_t(Below(random, 2) ? NoSymbol : 20 + Below(random, 100));
                if (type == otPageText || type == otHeadertext || type == otFootertext) {
                    // A piece and its continuation.
                    TScoreObject& tail = add(type, o.y);
                    tail.piece.text = "tail";
                    tail.piece.tatt = 1u << tfContinuation;
                    st.objects[st.nobj - 1].piece.link = std::uint8_t(st.nobj);
                }
            }
            add(otBarline, st.sy);
            x += 20;
        }
    }
    score.NStaves = std::uint16_t(staves);
    for (int s = 1; s <= staves; ++s)
        PackStave(score, session, s, false);
}

std::uint64_t Digest(std::string_view text)
{
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (unsigned char c : text)
        h = (h ^ c) * 0x100000001B3ull;
    return h;
}

TEST_F(SavedBytes, LargeRandomScoreSavesAsKept)
{
    BuildRandomScore(score, session, 120);
    const std::vector<std::string> lines = SavedLines(score, session, settings);
    ASSERT_GT(lines.size(), 20000u);
    EXPECT_EQ(SavedLines(score, session, settings), lines);
    std::string plain;
    for (const std::string& line : lines)
        plain += line + "\n";
    if (Renewing())
        std::printf("random score: %016" PRIx64 "\n", Digest(plain));
    EXPECT_EQ(Digest(plain), 0xd3548b85c08f1556ull);

    // Read back through the load (every pair of every type, in the coded
    // form a save writes) and saved again: what the reader stored, and the
    // load's repairs and packing, give the kept lines.
    {
        const fs::path file = fs::temp_directory_path() / ("scorvane_read_bytes_" + std::to_string(::getpid()) + ".scv");
        std::string error;
        ASSERT_EQ(WriteScoreFile(score, session, settings, file.string(), 0, score.NStaves, -1, false, false, error), ScoreWriteResult::Written)
            << error;
        ResetScore(score);
        AllocateStave(score, 0);
        const bool loaded = LoadScoreFile(score, session, FrameSettings{}, file.string()).ok;
        fs::remove(file);
        ASSERT_TRUE(loaded);
        std::string reread;
        for (const std::string& line : SavedLines(score, session, settings))
            reread += line + "\n";
        if (Renewing())
            std::printf("random score read back: %016" PRIx64 "\n", Digest(reread));
        EXPECT_EQ(Digest(reread), 0x979b3e91e3d770f2ull);
        BuildRandomScore(score, session, 120);
    }

    // Coded in pieces as a save writes them, the lines are those coded whole.
    ScoreFileLayout layout;
    layout.fileName = "/scores/random.scv";
    layout.last = score.NStaves;
    layout.dateStamp = "13/12/2026 10:00:00";
    int pieces = 0;
    const std::vector<std::string> coded = CodedLines(BuildCodedScoreFile(score, settings, layout, 'k', 64 * 1024, &pieces));
    EXPECT_GT(pieces, 10);
    const std::vector<std::string> whole = CodedLines(EncodeScoreLines(BuildScoreFileLines(score, settings, layout), 'k'));
    ASSERT_EQ(coded.size(), whole.size());
    for (std::size_t i = 0; i < coded.size(); ++i)
        ASSERT_EQ(coded[i], whole[i]) << "line " << i;
}

TEST_F(SavedBytes, RandomScoreInEveryFormAsKept)
{
    // The other forms the writer's pairs take, to the byte: the verbose
    // lines, the listing of each stave's and object's pairs, and the coded
    // file under a lower- and an upper-case key (a template, which leaves
    // the machine out).
    BuildRandomScore(score, session, 120);
    ScoreFileLayout layout;
    layout.fileName = "/scores/random.svt";
    layout.last = score.NStaves;
    layout.isTemplate = true;
    layout.description = "random";
    layout.dateStamp = "13/12/2026 10:00:00";
    const auto renewOrExpect = [](const char* what, std::string_view text, std::uint64_t kept) {
        if (Renewing())
            std::printf("%s: %016" PRIx64 "\n", what, Digest(text));
        EXPECT_EQ(Digest(text), kept) << what;
    };

    std::string verbose;
    FrameSettings verboseSettings = settings;
    verboseSettings.DebugOptions.set('2');
    for (const std::string& line : BuildScoreFileLines(score, verboseSettings, layout))
        verbose += line + "\n";
    renewOrExpect("verbose lines", verbose, 0xe0ca19ab11df4496ull);

    std::string listing;
    for (int s = 0; s <= score.NStaves; ++s) {
        listing += StavePairsText(score, s) + "\n";
        for (int i = 1; i <= score.Stave(s).nobj; ++i)
            listing += ObjectPairsText(score, s, i) + "\n";
    }
    renewOrExpect("listing", listing, 0x91e1d929738107a0ull);

    renewOrExpect("coded, key k", BuildCodedScoreFile(score, settings, layout, 'k'), 0xc25c4eb9250e147bull);
    renewOrExpect("coded, key N", BuildCodedScoreFile(score, settings, layout, 'N'), 0xe143a75016f50848ull);
}

} // namespace
} // namespace scorefile_test
