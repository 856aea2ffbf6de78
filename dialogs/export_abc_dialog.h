#pragma once

// "Export to ABC format": the open score as one ABC tune. The dialog
// proposes a title and composer from the texts of the first stave, the key
// from its key signature and the unit note length from its time signature,
// shows the tune text in a box that is rebuilt whenever a field changes
// (hand edits there are what gets saved, until the next change) with what
// of the score the tune leaves out under it, and saves
// it into a tune book: appended, in place of the tune of the same number,
// or as the whole file. The score itself is never changed.

#include "interchange/abc_writer.h"

#include <QDialog>

#include <string>
#include <vector>

struct ProgramOptions;

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

// The folder of the last file chosen in this dialog while the program
// runs; where its save dialog starts.
extern std::string ABCFolder;

class TfrmExportABC : public QDialog {
    Q_OBJECT

public:
    enum SaveMode { smAppend = 0, smInsert = 1, smOverwrite = 2 };

    // The score is timed as it plays (the records are the same after).
    TfrmExportABC(Score& score, const FrameSettings& settings, QWidget* parent = nullptr,
                  const EditSession& session = EditSession());

    std::string GetTitle() const;
    void SetTitle(const std::string& title);
    std::string GetComposer() const;
    void SetComposer(const std::string& composer);
    int GetTuneNumber() const;
    void SetTuneNumber(int number);
    std::string GetUnitLength() const;
    void SetUnitLength(const std::string& unitLength);

    // The memo's text rebuilt from the score and the fields.
    void BuildTuneText();
    // The memo's lines: what a save writes.
    std::vector<std::string> TuneLines() const;
    // The names of the keys that share the key field's signature, or none
    // (and the list disabled) when the key text cannot be read.
    void UpdateKeyAlternatives();

    // The buttons' work: the save dialog, the questions and the write.
    void SaveTune(SaveMode mode);
    void bbInsertClick();

    QPlainTextEdit* memo() const { return memoABC_; }
    QLabel* fileLabel() const { return labfilename_; }
    QSpinBox* tuneNumber() const { return seX_; }
    QLineEdit* titleEdit() const { return EdT_; }
    QLineEdit* composerEdit() const { return EdC_; }
    QLineEdit* keyEdit() const { return edK_; }
    QComboBox* keyAlternatives() const { return cbK_; }
    QComboBox* unitLengths() const { return cbMeter_; }
    QLineEdit* unitLength() const { return edMeter_; }
    QCheckBox* withTempo() const { return cbwithtempo_; }
    // What of the score the tune leaves out.
    QLabel* leftOut() const { return labLeftOut_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ChooseKeyAlternative(int index);
    void UnitLengthChosen();
    // The file f written in mode; true when the dialog is done.
    bool SaveToExistingFile(SaveMode mode, const std::string& f);
    void SaveToNewFile(SaveMode mode, const std::string& f);

    AbcScoreSource score_;
    // The subtitles and origin the score's texts show, written as they are.
    std::vector<std::string> subtitles_;
    std::string origin_;
    const ProgramOptions& options_;
    QPlainTextEdit* memoABC_ = nullptr;
    QLabel* labfilename_ = nullptr;
    QSpinBox* seX_ = nullptr;
    QLineEdit* EdT_ = nullptr;
    QLineEdit* EdC_ = nullptr;
    QLineEdit* edK_ = nullptr;
    QComboBox* cbK_ = nullptr;
    QComboBox* cbMeter_ = nullptr;
    QLineEdit* edMeter_ = nullptr;
    QCheckBox* cbwithtempo_ = nullptr;
    QLabel* labLeftOut_ = nullptr;
};
