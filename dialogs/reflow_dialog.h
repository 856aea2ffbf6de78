#pragma once

// "Reflow music": the rows of spacing densities the reflow offers, each with
// the number of systems it gives; the user picks one or aborts. The dialog
// only presents the rows; all the counting stays with the reflow.
//
// The reflow fills it anew every time it asks. How many columns the rows take, how high the form is and which row is
// preselected are the rules below, so that they are tested without showing
// the dialog.

#include <QDialog>

#include <string>
#include <vector>

class QGroupBox;
class QLabel;
class QPushButton;
class QTimer;
class TRadioGroup;

// The rows' columns as the dialog opens: one for fewer than 4 rows, else 2.
int ReflowRowColumns(int rows);
// The form's height as the dialog opens: 420 for fewer than 7 rows, else 20
// more for every two rows beyond 5.
int ReflowFormHeight(int rows);
// The row marked as the current layout (its text holds "*"), from 0; -1
// when no row is marked.
int MarkedReflowRow(const std::vector<std::string>& rows);

class TReflow : public QDialog {
    Q_OBJECT

public:
    explicit TReflow(QWidget* parent = nullptr);

    void SetChoices(const std::vector<std::string>& rows);
    // The row chosen, from 0; -1 chooses none.
    void SetChoice(int index);
    int GetChoice() const;
    void SetInfo(const std::string& text);
    // The paper and stave sizes group; hidden, the rows take its place.
    void ShowSizes(bool show);
    // The stave sizes in inches, shown in the sizes group.
    void SetStaveSizes(double oldSize, double newSize);
    // The systems' mean height and the mean gap between them, in pixels,
    // shown in the sizes group beside the stave sizes.
    void SetSystemAverages(int height, int gap);

    // What opening the dialog does: the rows' columns and the form's
    // height for the number of rows, and the marked row chosen, holding
    // the focus. Showing the dialog runs it.
    void Activate();
    // 0 when the dialog closed with Abort (or not with OK), else the row
    // chosen, from 1.
    int Result() const;

    TRadioGroup* rowGroup() const { return rg_; }
    QLabel* infoLabel() const { return labExtra_; }
    QGroupBox* sizesGroup() const { return gbsize_; }
    QLabel* systemHeightLabel() const { return systemHeight_; }
    QLabel* systemGapLabel() const { return systemGap_; }
    QPushButton* okButton() const { return bbOK_; }
    QPushButton* abortButton() const { return bbabort_; }
    QTimer* timer() const { return timer1_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* labExtra_ = nullptr;
    TRadioGroup* rg_ = nullptr;
    QGroupBox* gbsize_ = nullptr;
    QLabel* oldSize_ = nullptr;
    QLabel* newSize_ = nullptr;
    QLabel* systemHeight_ = nullptr;
    QLabel* systemGap_ = nullptr;
    QPushButton* bbOK_ = nullptr;
    QPushButton* bbabort_ = nullptr;
    QPushButton* bbExplain_ = nullptr;
    QTimer* timer1_ = nullptr;
};
