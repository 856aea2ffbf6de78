#pragma once

// "ABC import": the text of the chosen tune, for the user to read, edit,
// re-break to fit the page, save as an ABC file of its own and then import
// with the options chosen. The stave size offered is the one at which the
// widest music line just fits the page width of the default page layout; it
// is shown in the measurement units of the settings and follows every
// change of the text. "OK - &Use this text" hands the text as it stands to
// the import; the tune book itself is never written.

#include "model/score.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TRadioGroup;
struct FrameSettings;

class Tabcshow : public QDialog {
    Q_OBJECT

public:
    static constexpr int SmallestFont = 5;
    static constexpr int LargestFont = 25;

    // Shows sizes in the units of `settings` and reflows for its default
    // page.
    explicit Tabcshow(const FrameSettings& settings, QWidget* parent = nullptr);

    void SetTunebookFile(const std::string& fileName);
    void SetTuneNumber(const std::string& number);
    // The tune to load: its place among the book's tunes (AbcBookTunes),
    // whatever its number; -1 (at the start) loads the tune by its number.
    void SetTuneIndex(int index) { tuneIndex_ = index; }
    void SetTuneTitle(const std::string& title);
    std::string GetTuneTitle() const;

    // Inches, read from the box in the units shown; 0 when it holds no
    // number.
    double GetStaveSize();
    // Shown in the units of the settings: "%1.3f" inches or "%1.1f" mm.
    void SetStaveSize(double inches);
    bool GetDensityHigh() const;
    // '[' or '+'.
    char GetChordChar() const;
    bool GetTildeIsRoll() const;
    // '*' or '!'.
    char GetEndLineChar() const;

    // What opening the dialog does: the tune's text read from the book (all
    // of the book but its X: lines for tune "0"), the caret at its start,
    // the stave size proposed. Showing the dialog runs it.
    void LoadTuneText();
    // The text as lines, as the import takes it (bytes of the score's code
    // page).
    std::vector<std::string> TuneLines() const;
    void SetTuneLines(const std::vector<std::string>& lines);

    // The text changed (or the density): a new stave size is proposed.
    void memosourceChange();
    // The size box was edited: text that is no number gives a beep and the
    // size shown before.
    void edstaveszChange();
    // The music lines re-broken to fit the page at the size shown, which
    // stays as it was.
    void butReflowClick();
    // The text saved as an ABC file of the name the user chooses (the tune's
    // title is offered). False when nothing was written.
    bool bbSaveClick();
    void tssmallerClick();
    void tslargerClick();
    int FontSize() const;

    QPlainTextEdit* source() const { return memosource_; }
    QLineEdit* staveSizeEdit() const { return edstavesz_; }
    QLabel* unitsLabel() const { return labunits_; }
    QLabel* nameLabel() const { return labname_; }
    QLabel* compilationLabel() const { return labcompilation_; }
    TRadioGroup* densityGroup() const { return rgDensity_; }
    TRadioGroup* tildeGroup() const { return rgtwid_; }
    TRadioGroup* chordGroup() const { return rgchords_; }
    TRadioGroup* endLineGroup() const { return rgeol_; }
    QPushButton* useButton() const { return bbUse_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowCompilation();
    double UnitFactor() const;
    void SetFontSize(int points);

    QLabel* labname_ = nullptr;
    QPlainTextEdit* memosource_ = nullptr;
    QLabel* labcompilation_ = nullptr;
    QLineEdit* edstavesz_ = nullptr;
    QLabel* labunits_ = nullptr;
    TRadioGroup* rgDensity_ = nullptr;
    TRadioGroup* rgtwid_ = nullptr;
    TRadioGroup* rgchords_ = nullptr;
    TRadioGroup* rgeol_ = nullptr;
    TRadioGroup* rgsymbol_ = nullptr;
    QPushButton* bbUse_ = nullptr;
    std::string bookFile_;
    std::string tuneNumber_;
    int tuneIndex_ = -1;
    double staveSize_ = 0;
    bool millimetres_ = false;
    TPageRecord page_;
    bool active_ = false;
};

// Runs the dialog modally (tests answer it in its place; nullptr puts back
// the modal run).
using AbcShowRunner = std::function<int(Tabcshow&)>;
void SetAbcShowRunner(AbcShowRunner runner);
int RunAbcShow(Tabcshow& dialog);
