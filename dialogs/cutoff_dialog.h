#pragma once

// "Making staves shorter": the plate got narrower and the empty ends of
// some staves now overhang it. The user chooses to leave the staves, to cut
// them near the plate's edge or to cut them just after the rightmost object
// of the score; the picture shows the choice. The caller carries it out.

#include <QDialog>

#include <array>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// The choices, as GetChoice answers them.
enum CutoffChoice : int {
    coNoChange = 0,
    coNearEdge = 1,
    coLastObject = 2,
};

class TCutoffWhere : public QDialog {
    Q_OBJECT

public:
    explicit TCutoffWhere(QWidget* parent = nullptr);

    // Switches the choice on (0..2), the others off, and shows its picture.
    void SetChoice(int choice);
    // 0..2; -1 when none is on.
    int GetChoice() const;
    // Cutting at the rightmost object is offered only when some stave holds
    // an object.
    void SetHasObjects(bool hasObjects);

    // What opening the dialog does: the picture of leaving the staves.
    // Showing the dialog runs it.
    void Activate();

    // The picture shown (CutoffPicture number).
    int ShownPicture() const { return shown_; }
    QRadioButton* choiceButton(int choice) const;
    QPlainTextEdit* infoMemo() const { return memoinfo_; }
    QLabel* image() const { return image1_; }
    QPushButton* okButton() const { return ok_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowPicture(int choice);

    QPlainTextEdit* memoinfo_ = nullptr;
    std::array<QRadioButton*, 3> choices_{};
    QLabel* image1_ = nullptr;
    QPushButton* ok_ = nullptr;
    int shown_ = -1;
};
