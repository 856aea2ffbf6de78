// The play dialog's choice turned into the builder's arguments, its tempo
// panel, its sounds, its volume and the names Save MIDI proposes.
#include "playback/performance_fixture.h"

#include "model/frame.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "window/play_control.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// Someone else's doing in a folder of temporaries: every file made there is
// answered at once with a symbolic link to `target` under the file's name
// with ".MID" added, and under the file's own name (which is refused when
// the file is there), as a link planted by another user would be.
class LinkPlanter {
public:
    LinkPlanter(const std::vector<std::string>& folders, std::string target) : target_(std::move(target))
    {
        fd_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        for (const std::string& folder : folders)
            watches_.push_back({inotify_add_watch(fd_, folder.c_str(), IN_CREATE), folder});
        thread_ = std::thread([this] { Run(); });
    }
    ~LinkPlanter()
    {
        Stop();
        ::close(fd_);
    }
    LinkPlanter(const LinkPlanter&) = delete;
    LinkPlanter& operator=(const LinkPlanter&) = delete;

    // Stops watching. The names below are the watcher thread's until then.
    void Stop()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }

    // The names made in the folders and the links planted (full names),
    // once the planter has stopped.
    std::vector<std::string> made;
    std::vector<std::string> planted;

private:
    void Run()
    {
        alignas(inotify_event) char buffer[4096];
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 5) <= 0)
                continue;
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            for (ssize_t at = 0; at < got;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                at += ssize_t(sizeof(inotify_event) + e->len);
                for (const auto& [wd, folder] : watches_) {
                    if (wd != e->wd || e->len == 0)
                        continue;
                    const std::string name = folder + "/" + e->name;
                    made.push_back(name);
                    if (std::find(planted.begin(), planted.end(), name) != planted.end())
                        continue;
                    for (const std::string& link : {name + ".MID", name})
                        if (::symlink(target_.c_str(), link.c_str()) == 0)
                            planted.push_back(link);
                }
            }
        }
    }

    std::string target_;
    int fd_ = -1;
    std::vector<std::pair<int, std::string>> watches_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class PlayControlTest : public PerformanceTest {
protected:
    void SetUp() override
    {
        PerformanceTest::SetUp();
        saved_ = score.ScoreSettings;
        // Two pages: systems of 1 and 3 staves on page 1, of 2 on page 2;
        // staves 2 and 3 braced.
        MakeSystemStaves({1, 3, 2}, 10, 2000);
        for (int n = 1; n <= score.NStaves; ++n)
            score.Stave(n).pagen = n <= 4 ? 1 : 2;
    }
    void TearDown() override
    {
        score.ScoreSettings = saved_;
        PerformanceTest::TearDown();
    }
    TScoreSettings saved_;
};

TEST_F(PlayControlTest, RangesOfTheCurrentStave)
{
    const struct {
        int range;
        bool andOn, repeats;
        int curStave, page;
        int first, last;
        bool toEnd, repeatsHeard, wholePiece;
    } cases[] = {
        {0, false, true, 3, 1, 3, 3, false, false, false},
        {2, false, false, 3, 1, 2, 4, false, false, false},
        {2, true, false, 3, 1, 2, 4, true, false, true},
        {0, true, false, 3, 1, 3, 3, true, false, false},
        {3, false, true, 6, 2, 5, 6, false, true, false},
        {3, false, true, 1, 1, 1, 1, false, true, false},
        {4, false, true, 5, 2, 1, 1, true, true, true},
        {4, true, false, 5, 2, 1, 1, true, false, true},
    };
    for (const auto& c : cases) {
        const PlayChoice choice{c.range, c.andOn, c.repeats, true, 7};
        const PerformanceOptions o = PlayOptions(score, choice, c.curStave, std::uint16_t(c.page), "x.mid", false);
        const std::string what = "range " + std::to_string(c.range) + " stave " + std::to_string(c.curStave);
        EXPECT_EQ(o.firstStave, c.first) << what;
        EXPECT_EQ(o.lastStave, c.last) << what;
        EXPECT_EQ(o.extent, c.range) << what;
        EXPECT_EQ(o.continueToEnd, c.toEnd) << what;
        EXPECT_EQ(o.repeats, c.repeatsHeard) << what;
        EXPECT_EQ(SavesWholePiece(choice), c.wholePiece) << what;
        EXPECT_TRUE(o.graceNotes);
        EXPECT_EQ(o.proximity, 7);
        EXPECT_EQ(o.fileName, "x.mid");
    }
}

TEST_F(PlayControlTest, AScoreWithoutATempoPlaysItsMarksAsWritten)
{
    for (const auto& [setting, tempo] : {std::pair{0, -120}, {90, 90}, {-60, -60}}) {
        score.ScoreSettings.tempo = std::int16_t(setting);
        EXPECT_EQ(PlayOptions(score, {}, 1, 1, "", true).tempo, tempo) << setting;
    }
}

TEST_F(PlayControlTest, TheSoundNoMBRAndVolumeReachTheBuilder)
{
    PlayChoice choice;
    choice.patch = 74;
    choice.noMBR = true;
    choice.volume = 64;
    const PerformanceOptions o = PlayOptions(score, choice, 1, 1, "", false);
    EXPECT_EQ(o.patch, 74);
    EXPECT_TRUE(o.multiRestsAsOneBar);
    EXPECT_EQ(o.volume, 64);
    EXPECT_FALSE(PlayOptions(score, {}, 1, 1, "", false).multiRestsAsOneBar);
}

TEST_F(PlayControlTest, PlayWhatAndTheWarningAfterPlaying)
{
    // Stave 1 alone, staves 2 to 4 a system with 2 and 3 braced, 5 and 6 a
    // system without braces.
    score.Stave(2).brace = 1;
    const struct {
        int range, stave;
        bool warns;
    } cases[] = {
        {0, 3, false},   // one stave never asks
        {1, 2, true},  {1, 4, false}, {1, 5, false},
        {2, 1, false}, {2, 3, true},  {3, 1, false}, {3, 6, true}, {4, 5, true},
        {2, 99, false},  // no such stave
    };
    for (const auto& c : cases)
        EXPECT_EQ(WarnsAfterPlaying(score, c.range, c.stave), c.warns) << "range " << c.range << " stave " << c.stave;
    EXPECT_EQ(PlayWhat(3, true), 13);
    EXPECT_EQ(PlayWhat(4, false), 4);
    EXPECT_EQ(PlayWhat(7, false), 4);
}

TEST_F(PlayControlTest, TheTempoPanelShowsTheScoresTempo)
{
    const struct {
        const char* what;
        bool mark;              // a tempo mark opens the score
        int top, bot;           // the first time signature; 0 none
        int tempo;              // the score's setting
        TempoPanel shown;
        int tempoAfter;         // the score's setting after showing
    } cases[] = {
        {"fixed at the setting", false, 4, 4, 90, {true, false, 90}, 90},
        {"compound time counts dotted crotchets", false, 6, 8, 135, {true, true, 90}, 135},
        {"an Auto setting shows its size", false, 0, 0, -60, {true, false, 60}, -60},
        {"a tempo never set shows 120", false, 3, 4, 0, {true, false, 120}, 0},
        {"a tempo mark: Auto at factor 1", true, 4, 4, 90, {false, false, 120}, -120},
    };
    for (const auto& c : cases) {
        FreshScore();
        MakeSystems({1});
        if (c.top != 0)
            AddTime(1, 20, c.top, c.bot);
        if (c.mark) {
            TScoreObject& o = Append(1, otTempo, 40);
            o.tempo.tdur = durCrotchet;
            o.tempo.tbpm = 100;
        }
        score.ScoreSettings.tempo = std::int16_t(c.tempo);
        const TempoPanel shown = ShowScoreTempo(score);
        EXPECT_EQ(shown.fixed, c.shown.fixed) << c.what;
        EXPECT_EQ(shown.dotted, c.shown.dotted) << c.what;
        EXPECT_EQ(shown.position, c.shown.position) << c.what;
        EXPECT_EQ(score.ScoreSettings.tempo, c.tempoAfter) << c.what;
    }
}

TEST_F(PlayControlTest, TempoValuesOfThePanel)
{
    const struct {
        TempoPanel panel;
        int setting;
    } settings[] = {
        {{true, false, 90}, 90},
        {{true, true, 90}, 135},    // dotted crotchets at 90 are crotchets at 135
        {{true, true, 31}, 46},     // 46.5: halves go to the even neighbour
        {{true, true, 33}, 50},     // 49.5
        {{false, false, 60}, -60},  // Auto: the marks at half speed
        {{false, true, 240}, -240}, // the dotted button counts for Fixed only
    };
    for (const auto& c : settings)
        EXPECT_EQ(TempoSetting(c.panel), c.setting) << c.panel.position << (c.panel.dotted ? " dotted" : "");
    const struct {
        int position;
        bool down;
        int after;
    } dotted[] = {
        {135, true, 90}, {90, false, 135}, {200, false, 240}, {40, true, 30}, {100, true, 67},
    };
    for (const auto& c : dotted)
        EXPECT_EQ(DottedPosition(c.position, c.down), c.after) << c.position << (c.down ? " down" : " up");
    EXPECT_EQ(TempoFactorText(60), "x 0.50");
    EXPECT_EQ(TempoFactorText(120), "x 1.00");
    EXPECT_EQ(TempoFactorText(240), "x 2.00");
}

TEST_F(PlayControlTest, TheSoundsAreTheFirstFourFavourites)
{
    FrameSettings settings;
    settings.FavouriteInstruments.fill(0);
    settings.FavouriteInstruments[0] = 74;
    settings.FavouriteInstruments[1] = 0;    // an empty slot is left out
    settings.FavouriteInstruments[2] = 1;
    settings.FavouriteInstruments[3] = 129;
    settings.FavouriteInstruments[4] = 41;   // the fifth is not offered
    const std::vector<SoundChoice> choices = SoundChoices(settings.FavouriteInstruments);

    const std::vector<std::pair<std::string, int>> expected = {
        {"(Defined in stave)", 0}, {"Flute", 74}, {"Acoustic Grand Piano", 1}, {"Silence", 129}};
    ASSERT_EQ(choices.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(choices[i].name, expected[i].first);
        EXPECT_EQ(choices[i].program, expected[i].second);
    }
    for (const auto& [program, item] : {std::pair{74, 1}, {129, 3}, {0, 0}, {41, 0}, {-3, 0}})
        EXPECT_EQ(SoundChoiceOf(choices, program), item) << program;
}

TEST_F(PlayControlTest, VolumeSaveNamesAndFolders)
{
    for (const auto& [position, volume] : {std::pair{0, 0}, {4, 64}, {7, 112}, {8, 127}, {12, 127}})
        EXPECT_EQ(VolumeOfPosition(position), volume) << position;
    for (const auto& [volume, position] : {std::pair{127, 7}, {128, 8}, {64, 4}, {0, 0}})
        EXPECT_EQ(VolumePosition(volume), position) << volume;

    const struct {
        std::string score, proposed;
    } names[] = {{"/home/u/Scores/My Tune.SCV", "My Tune"}, {"", "NoName"}, {"Song.scv", "Song"}};
    for (const auto& c : names)
        EXPECT_EQ(ProposedMidiName(c.score), c.proposed) << c.score;

    const std::string longFolder = "/" + std::string(150, 'f');
    const struct {
        std::string chosen, before, remembered;
    } folders[] = {
        {"/home/u/midi/a.MID", "/old", "/home/u/midi"},
        {longFolder + "/a.MID", "/old", "/old"},   // a folder cut short would be another folder
        {"a.MID", "/old", "/old"},
    };
    for (const auto& c : folders)
        EXPECT_EQ(RememberedMidiFolder(c.chosen, c.before), c.remembered) << c.chosen;
}

TEST_F(PlayControlTest, PlayingBuildsIntoMemoryAndLeavesNoTemporaryFile)
{
    FreshScore();
    MakeSystems({1});
    AddTime(1, 20, 4, 4);
    Run(1, {100, 200, 300, 400});
    const auto temporaryFiles = [] {
        int count = 0;
        std::string error;
        for (const std::string& folder : {platform::GetTempDir(), platform::PrivateTempFolder(error)})
            for (const auto& entry : std::filesystem::directory_iterator(folder))
                count += entry.path().filename().string().rfind("SVP", 0) == 0;
        return count;
    };
    const int before = temporaryFiles();
    std::vector<std::uint8_t> midi;
    std::string error;
    ASSERT_TRUE(BuildForPlaying(score, session, PlayOptions(score, {}, 1, 1, "ignored.mid", true), midi, error)) << error;
    ASSERT_GE(midi.size(), 14u);
    EXPECT_EQ(std::string(midi.begin(), midi.begin() + 4), "MThd");
    EXPECT_EQ(temporaryFiles(), before);
    EXPECT_FALSE(std::filesystem::exists("ignored.mid"));

    // Nothing to play: false, and the builder has said so itself.
    FreshScore();
    MakeSystems({1});
    midi.clear();
    EXPECT_FALSE(BuildForPlaying(score, session, PlayOptions(score, {}, 1, 1, "", false), midi, error));
    EXPECT_TRUE(error.empty());
    EXPECT_TRUE(midi.empty());
    EXPECT_EQ(temporaryFiles(), before);
}

// Play's temporary file is made where nobody else can plant a link, under a
// name made for it alone: a link planted in the shared temporary folder, or
// even one put into the program's own folder the moment a file appears
// there, never leads the MIDI file onto another file.
TEST_F(PlayControlTest, PlayingNeverWritesThroughAPlantedLink)
{
    // A long piece, played whole, gives another user time to act.
    FreshScore();
    MakeSystems(std::vector<int>(200, 1));
    for (int s = 1; s <= score.NStaves; ++s) {
        score.Stave(s).sname = "Tune";
        AddTime(s, 20, 4, 4);
        for (int x = 100; x <= 1600; x += 100)
            Add(s, {.x = x, .d = durQuaver});
    }
    PlayChoice whole;
    whole.range = 4;
    const std::filesystem::path target = std::filesystem::path(platform::DataFolder()) / "someone-elses-file";
    std::ofstream(target, std::ios::binary) << "left alone";
    std::string refused;
    const std::vector<std::string> folders = {platform::GetTempDir(), platform::PrivateTempFolder(refused)};
    ASSERT_TRUE(refused.empty()) << refused;
    std::vector<std::uint8_t> midi;
    std::string error;
    std::vector<std::string> made;
    std::vector<std::string> planted;
    {
        LinkPlanter planter(folders, target.string());
        const bool built = BuildForPlaying(score, session, PlayOptions(score, whole, 1, 1, "", false), midi, error);
        planter.Stop();
        ASSERT_TRUE(built) << error;
        made = planter.made;
        planted = planter.planted;
    }
    // Nothing at all is made in the folder every user shares.
    for (const std::string& name : made)
        EXPECT_NE(name.rfind(platform::GetTempDir(), 0), 0u) << name;
    std::ifstream in(target, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "left alone");
    EXPECT_EQ(std::string(midi.begin(), midi.begin() + 4), "MThd");
    for (const std::string& link : planted)
        std::filesystem::remove(link);
    std::filesystem::remove(target);
}

TEST_F(PlayControlTest, TheMusicIsFollowedFromPageToPage)
{
    // Two systems of one stave of four crotchets, on pages 1 and 2; the
    // name tells which stave carries on.
    FreshScore();
    MakeSystems({1, 1});
    score.Stave(2).pagen = 2;
    for (int s : {1, 2}) {
        score.Stave(s).sname = "Tune";
        AddTime(s, 20, 4, 4);
        Run(s, {100, 200, 300, 400});
    }
    PlayChoice whole;
    whole.range = 4;
    std::vector<std::uint8_t> midi;
    std::string error;
    ASSERT_TRUE(BuildForPlaying(score, session, PlayOptions(score, whole, 1, 1, "", false), midi, error)) << error;
    const std::vector<PlayedStave> staves = PlayedStaves(false);
    ASSERT_EQ(staves.size(), 8u);
    const struct {
        int tick, page;
    } cases[] = {{-1, 0}, {0, 1}, {383, 1}, {384, 2}, {100000, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(PageAtTick(score, staves, c.tick), c.page) << c.tick;
    // With repeats a passage may come round again: nothing to follow.
    EXPECT_TRUE(PlayedStaves(true).empty());
    EXPECT_EQ(PageAtTick(score, {}, 10), 0);
}

} // namespace
