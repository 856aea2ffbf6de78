// Cue notes typed into the cello of the String quartet template as the
// help teaches (0 makes the notes small, Tab follows the notes above): the
// score, the cello's extracted part, the part's MIDI file and the part's
// ABC export all keep the cue bars' time, and none sounds the cues.
#include "gui/typing_fixture.h"

#include "dialogs/part_extraction_dialog.h"
#include "dialogs/tempo_dialog.h"
#include "dialogs/tidy_tools_dialog.h"
#include "dialogs/time_signature_dialog.h"
#include "interchange/abc_export.h"
#include "interchange/abc_writer.h"
#include "model/frame_settings.h"
#include "window/gui/attribute_dialogs.h"
#include "window/gui/part_extraction_command.h"
#include "window/gui/score_tools.h"

#include <QDialog>

#include <filesystem>
#include <string>
#include <vector>

namespace {

class CueNotesTest : public TypingTest {
protected:
    CueNotesTest() : TypingTest("cue_notes_test") {}

    // Add > Time signature (or Add > Tempo) with the dialog's values,
    // placed with Space.
    void Place(int type, const std::function<void(QDialog&)>& fill)
    {
        EXPECT_TRUE(PlaceWithDialog(window_->Context(), type, [&fill](QDialog& d) {
            fill(d);
            return int(QDialog::Accepted);
        }));
        Type(" ");
    }

    // Add > Tempo: a crotchet a beat, placed with Space.
    void PlaceTempo(int bpm)
    {
        Place(otTempo, [bpm](QDialog& d) {
            TTempoData tempo{};
            tempo.tdur = durCrotchet;
            tempo.tbpm = bpm;
            dynamic_cast<Ttempodialog&>(d).SetTempo(tempo);
        });
    }

    // The onsets of the notes played below middle C (the cello's).
    static std::vector<double> CelloOnsets(const MidiNotes& midi)
    {
        EXPECT_EQ(midi.error, "");
        std::vector<double> onsets;
        for (const MidiNote& n : midi.notes)
            if (n.key < 60)
                onsets.push_back(n.onset);
        return onsets;
    }
};

// The cello rests for six bars of 2/4, has the violin's notes as cues in
// bars 7 and 8 (two crotchets, then a minim) and comes in at bar 9, where
// the tempo changes from 120 to 60.
TEST_F(CueNotesTest, CueBarsKeepTheirTimeInThePartItsMidiAndItsExport)
{
    TMDIChild& window = NewScore("String quartet");
    Place(otTimesig, [](QDialog& d) {
        auto& form = dynamic_cast<Ttimesigdialog&>(d);
        form.SetUpperNumber(2);
        form.SetLowerNumber(4);
    });
    PlaceTempo(120);
    // The violin's line climbs an octave and comes back: its stave stands
    // near the page's top, where two octaves up would leave the paper.
    Type("4c d / e f / g a / b c / b a / g f / e d / c d / ");
    PlaceTempo(60);
    Type("e f / g a / ");
    for (int k = 0; k < 3; ++k)
        Key(Qt::Key_PageDown);
    Key(Qt::Key_Home);
    ASSERT_EQ(window.Session().CurStave, 4);
    // Past the six empty bars, onto the first note of bar 7 above.
    Type(std::string(13, '\t'));
    Type("4f0\td\t3e\t\t04c\td\te\tf\t");
    int cues = 0;
    for (int i = 1; i <= window.EditedScore().Stave(4).nobj; ++i)
        cues += Obj(4, i).typ == otNote && Obj(4, i).note.nsize == 1;
    ASSERT_EQ(cues, 3) << "F, D and E typed small";
    ASSERT_TRUE(TidyTools(window.Context(), [](QDialog& dialog) {
        static_cast<TformTidy&>(dialog).SetRange(trWholeScore);
        return int(QDialog::Accepted);
    }));

    const std::vector<double> entry = {16, 17, 18, 19};
    EXPECT_EQ(CelloOnsets(SaveMidiOfWholePiece()), entry) << "the score: no cue heard, the cello in at bar 9";

    std::filesystem::create_directories(folder_ / "parts");
    ExtractParts(window.Context(), [&](QDialog& dialog) {
        auto& form = static_cast<TPartExForm&>(dialog);
        form.SetFolder(QString::fromStdString((folder_ / "parts").string()));
        boxes_.Answer(mrYes);
        form.bbStartClick();
        return QDialog::Rejected;
    });
    const std::string part = (folder_ / "parts" / "Untitled (Cello).SCV").string();
    ASSERT_TRUE(std::filesystem::exists(part));
    window.SetModified(false);
    delete window_.data();

    window_ = OpenScoreWindow(nullptr, settings_, part, part, {});
    ASSERT_TRUE(WaitFor([this] { return window_.isNull() || window_->Loaded(); }));
    const MidiNotes played = SaveMidiOfWholePiece();
    EXPECT_EQ(CelloOnsets(played), entry) << "the part: the cue bars last their bars, silent";
    EXPECT_EQ(played.TempoAt(15.9), 120);
    EXPECT_EQ(played.TempoAt(16), 60) << "the tempo changes where the cello comes in";

    // The export writes the cue bars as bars of rest: eight bars of rest,
    // then the cello's notes.
    const AbcScoreSource source = AbcSourceOfScore(window_->EditedScore(), FrameSettings{}, window_->Session());
    const std::vector<std::string> tune = WriteAbcTune(source, ProposedAbcTuneFields(source));
    std::string music;
    for (const std::string& line : tune)
        if (!line.empty() && (line.size() < 2 || line[1] != ':') && line[0] != '%')
            music += line;
    EXPECT_EQ(music.find('{'), std::string::npos) << music;
    std::vector<std::string> bars;
    for (std::size_t from = 0, to; (to = music.find('|', from)) != std::string::npos; from = to + 1)
        bars.push_back(music.substr(from, to - from));
    ASSERT_GE(bars.size(), 9u) << music;
    for (int b : {6, 7})
        EXPECT_NE(bars[std::size_t(b)].find('z'), std::string::npos) << "bar " << b + 1 << " of " << music;
    EXPECT_NE(bars[8].find("C,"), std::string::npos) << music;
}

} // namespace
