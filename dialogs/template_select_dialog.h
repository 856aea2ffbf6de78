#pragma once

// "Scorvane Template Selection": the template list, shown when a new score
// is started. OK (or a double click) takes the selected template, "No
// template" starts an empty score, Delete removes a template from the list
// and the disk after asking, and "Build Wizard" builds the new score's
// first system with the system construction wizard instead; Cancel, Esc
// and the close box start no score at all. The list is sorted when the
// dialog opens; the selected line's index is its index in TemplateList.

#include <QDialog>

#include <string>

class QLabel;
class QListWidget;
class QPushButton;
struct EditSession;
struct FrameSettings;
struct Score;

class TTemplateSelect : public QDialog {
    Q_OBJECT

public:
    // The result of "No template" (and of the wizard, whose staves are
    // built by then): a score without a template. OK gives Accepted, and
    // Cancel, Esc and the close box Rejected.
    static constexpr int NoTemplateResult = 3;

    // The wizard button builds the starting system in `score`, with the
    // wizard handed `settings`.
    TTemplateSelect(Score& score, const EditSession& session, FrameSettings& settings, QWidget* parent = nullptr);

    // Shows and enables, or hides and disables, the wizard button.
    void SetWizardButton(bool on);
    // The selected line of the list (-1 and empty when none).
    int SelectedIndex() const;
    std::string SelectedLine() const;

    // Handlers, callable as the user's clicks.
    void bbdeleteClick();
    // Builds the first system with the wizard; when it is finished the new
    // score is made of it, the score window's wizard request is set and the
    // chooser closes.
    void bbWizardClick();
    void bbnotemplateClick() { done(NoTemplateResult); }
    void Image2DblClick();

    QListWidget* listBox() const { return lbdescription_; }
    QPushButton* wizardButton() const { return bbWizard_; }
    QPushButton* okButton() const { return bbOK_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Score& score_;
    const EditSession& session_;
    FrameSettings& settings_;

    // Sorts the template list and copies it into the list box, the first
    // line selected.
    void FillList();

    QListWidget* lbdescription_ = nullptr;
    QLabel* Image2_ = nullptr;
    QPushButton* bbOK_ = nullptr;
    QPushButton* bbdelete_ = nullptr;
    QPushButton* bbnotemplate_ = nullptr;
    QPushButton* bbWizard_ = nullptr;
    QPushButton* bbCancel_ = nullptr;
};
