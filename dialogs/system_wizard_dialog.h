#pragma once

// "System Construction Wizard": defines one system, a list of staves with
// their names, brackets and braces, bar lines, bar numbering, clef, stave
// lines, transposition and instruments, starting from an empty system, the
// current system, a template or a score file, and reports what the user
// wants done with it. Three pages: Input (the source), Construction (one
// tab per stave and the preview) and Output (the choices). The form holds
// and edits the stave definitions only; its callers apply them.
//
// In starting-system mode (a new score's first system) it opens on the
// Construction page and Finish ends it with wrStartingSystem.

#include "files/system_wizard.h"
#include "files/wizard_preview.h"

#include <QDialog>
#include <QImage>

#include <functional>
#include <string>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTabBar;
class QTabWidget;
class TRadioGroup;
struct FrameSettings;

class TSysWizform : public QDialog {
    Q_OBJECT

public:
    enum Page { InputPage = 0, ConstructionPage = 1, OutputPage = 2 };
    // Modal results of the output choices.
    enum { mrReplace = 101, mrAppend = 102, mrSaveTemplate = 103, mrSaveScore = 104 };

    // Builds on `score` and its current stave's system; the preview draws
    // in the ink of `settings`, whose favourite instruments the picker
    // keeps.
    TSysWizform(Score& score, const EditSession& session, FrameSettings& settings, QWidget* parent = nullptr);

    // The definitions and choices.
    SystemWizard& Model() { return model_; }
    const SystemWizard& Model() const { return model_; }

    int StaveCount() const { return model_.StaveCount(); }
    // The stave shown on the construction page.
    int CurrentStave() const;
    // Rebuilds the stave tabs for n staves, growing or shrinking the
    // definitions (new ones reset), and shows the stave selected, or the
    // last when it is gone.
    void SetStaveCount(int n);
    // Selects stave i's tab and loads its definition into the controls.
    void ShowStave(int i);
    void InsertStaveAfter(int i);

    // Whole definitions, without redrawing.
    TStaveDefinition GetDefinition(int i) const { return model_.Definition(i); }
    void PutDefinition(int i, const TStaveDefinition& definition) { model_.PutDefinition(i, definition); }

    // Single fields of stave i; each setter redraws the preview, except
    // SetTransposition.
    std::string GetStaveName(int i) const { return model_.Definition(i).name; }
    void SetStaveName(int i, const std::string& name);
    bool GetBrace(int i) const { return model_.Definition(i).brace; }
    void SetBrace(int i, bool on);
    bool GetSquareBrace(int i) const { return model_.Definition(i).squareBrace; }
    void SetSquareBrace(int i, bool on);
    bool GetBracket(int i) const { return model_.Definition(i).bracket; }
    void SetBracket(int i, bool on);
    bool GetBracketToNext(int i) const { return model_.Definition(i).bracketToNext; }
    void SetBracketToNext(int i, bool on);
    bool GetBarlinesThrough(int i) const { return model_.Definition(i).barlinesThrough; }
    void SetBarlinesThrough(int i, bool on);
    bool GetBarNumbers(int i) const { return model_.Definition(i).barNumbers; }
    void SetBarNumbers(int i, bool on);
    int GetClef(int i) const { return model_.Definition(i).clef; }
    void SetClef(int i, int clef);
    bool GetClefOctave(int i) const { return model_.Definition(i).clefOctave; }
    void SetClefOctave(int i, bool on);
    int GetTransposition(int i) const { return model_.Definition(i).transposition; }
    void SetTransposition(int i, int semitones);
    int GetPatchUp(int i) const { return model_.Definition(i).patchUp; }
    void SetPatchUp(int i, int patch);
    int GetPatchDown(int i) const { return model_.Definition(i).patchDown; }
    void SetPatchDown(int i, int patch);
    int GetLines(int i) const { return model_.Definition(i).lines; }
    void SetLines(int i, int lines);
    int FindDefinition(const std::string& name) const { return model_.FindDefinition(name); }

    void SetStartingMode(bool on);
    // Selects the item of " Start with "; replace and append are offered
    // for every source but the empty system.
    void SetSourceChoice(int k);
    int SourceChoice() const;
    void SetSourceFile(const std::string& name);
    std::string GetSourceFile() const { return model_.sourceFile; }
    // wrCancelled, wrReplace ... wrStartingSystem, or wrUndecided while the
    // output page is shown.
    int Result() const { return model_.result; }

    int PageIndex() const;
    // Back (-1) or Next (+1).
    void MovePage(int step);
    // The first system of the file into the definitions; false (after
    // telling the user) when the file cannot serve.
    bool LoadSource(const std::string& fileName);

    // The instrument picker: preset with the instrument, true with the
    // user's choice. Without one, the General MIDI picker.
    std::function<bool(int& patch)> pickInstrument;

    // Handlers of the controls, callable as the user's clicks.
    void rgsourceClick();
    void bbLoadClick();
    void bbmidiupClick();
    void bbmididnClick();
    void bbdelClick();
    void bbInsertAfterClick() { InsertStaveAfter(CurrentStave()); }
    void bbInsertaboveClick() { InsertStaveAfter(CurrentStave() - 1); }
    void bbOverrideClick();
    void bbAppendClick();
    void bbSavetemplateClick();
    void bbSaveFileClick();
    void bbcancelClick();
    void imageMouseUp(int y);

    // The preview as last drawn.
    const QImage& PreviewImage() const { return preview_; }
    const WizardPreview& PreviewRecords() const { return previewRecords_; }

    // Controls, for tests and the look.
    TRadioGroup* sourceGroup() const { return rgsource_; }
    TRadioGroup* clefGroup() const { return rgClef_; }
    TRadioGroup* linesGroup() const { return rgnumlines_; }
    QPushButton* loadButton() const { return bbLoad_; }
    QPushButton* backButton() const { return bbBack_; }
    QPushButton* nextButton() const { return bbNext_; }
    QPushButton* deleteButton() const { return bbdel_; }
    QPushButton* replaceButton() const { return bbOverride_; }
    QPushButton* appendButton() const { return bbAppend_; }
    QPushButton* midiUpButton() const { return bbmidiup_; }
    QPushButton* midiDownButton() const { return bbmididn_; }
    QCheckBox* bracketBox() const { return cbbracket_; }
    QCheckBox* bracketDownBox() const { return cbbracketdown_; }
    QCheckBox* braceBox() const { return cbBrace_; }
    QCheckBox* squareBraceBox() const { return cbsqbrace_; }
    QCheckBox* barlineBox() const { return cbbarline_; }
    QCheckBox* numberBox() const { return cbNumber_; }
    QLineEdit* nameEdit() const { return edName_; }
    QSpinBox* transpositionEdit() const { return sexpose_; }
    QLabel* titleLabel() const { return labtitle_; }
    QLabel* staveCountLabel() const { return labstavecount_; }
    QLabel* sourceFileLabel() const { return labsourcefile_; }
    QTabBar* staveTabs() const { return TabControl_; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildInputPage(QWidget* page);
    void BuildConstructionPage(QWidget* page);
    void BuildOutputPage(QWidget* page);
    void RebuildStaveTabs(int selected);
    void ColourStaveTabs();
    void UpdateStaveCountLabel();
    void Finish(int result, int modalResult);
    // What turning to the page does, however it was turned to.
    void PageShown(int page);
    void ShowPageButtons();
    // One reset stave, shown.
    void StartEmptySystem();
    // Normalises the definitions and draws the preview again.
    void DrawPreview();
    void ScrollToStave(int i);
    void Edited(const std::function<void(int stave)>& change);
    static bool TrimmedEmpty(const std::string& text);
    // The session's current stave is one of the score's.
    bool CurrentStaveExists() const;

    Score& score_;
    const EditSession& session_;
    FrameSettings& settings_;
    SystemWizard model_;
    bool showing_ = false;   // controls are being loaded from a definition
    int page_ = InputPage;   // the page last turned to
    bool emptyStarted_ = false;   // the empty system chosen has been started: what is built on it stays
    QImage preview_;
    WizardPreview previewRecords_;

    QTabWidget* PageControl1_ = nullptr;
    TRadioGroup* rgsource_ = nullptr;
    QPushButton* bbLoad_ = nullptr;
    QLabel* labstavecount_ = nullptr;
    QLabel* labsourcefile_ = nullptr;
    QTabBar* TabControl_ = nullptr;
    QLabel* labtitle_ = nullptr;
    QLineEdit* edName_ = nullptr;
    QCheckBox* cbbracket_ = nullptr;
    QCheckBox* cbbracketdown_ = nullptr;
    QCheckBox* cbBrace_ = nullptr;
    QCheckBox* cbsqbrace_ = nullptr;
    QCheckBox* cbbarline_ = nullptr;
    QGroupBox* numberGroup_ = nullptr;
    QCheckBox* cbNumber_ = nullptr;
    TRadioGroup* rgClef_ = nullptr;
    TRadioGroup* rgnumlines_ = nullptr;
    QSpinBox* sexpose_ = nullptr;
    QLabel* labxpose_ = nullptr;
    QPushButton* bbmidiup_ = nullptr;
    QPushButton* bbmididn_ = nullptr;
    QScrollArea* scrollBox_ = nullptr;
    QLabel* image_ = nullptr;
    QPushButton* bbInsertAfter_ = nullptr;
    QPushButton* bbInsertabove_ = nullptr;
    QPushButton* bbdel_ = nullptr;
    QPushButton* bbSaveFile_ = nullptr;
    QPushButton* bbcancel_ = nullptr;
    QPushButton* bbOverride_ = nullptr;
    QPushButton* bbAppend_ = nullptr;
    QPushButton* bbSavetemplate_ = nullptr;
    QPushButton* bbBack_ = nullptr;
    QPushButton* bbNext_ = nullptr;
};
