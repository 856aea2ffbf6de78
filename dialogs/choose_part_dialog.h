#pragma once

// "Save Part of Score": the first and last system to save, shown with the
// staves they begin and end with. The dialog only maps its widgets to the
// two system numbers; the caller saves the staves.

#include <QDialog>

class QLineEdit;
class QPushButton;
class QSpinBox;
struct EditSession;
struct Score;

class Tchooseform : public QDialog {
    Q_OBJECT

public:
    // The systems of `score`, starting at the current stave's.
    Tchooseform(const Score& score, const EditSession& session, QWidget* parent = nullptr);

    int StartSystem() const;
    int EndSystem() const;

    QSpinBox* startSpin() const { return sestartsys_; }
    QSpinBox* endSpin() const { return seendsys_; }
    QLineEdit* startStaveEdit() const { return edStartstave_; }
    QLineEdit* endStaveEdit() const { return edEndstave_; }
    QPushButton* okButton() const { return bbok_; }
    QPushButton* cancelButton() const { return bbcancel_; }

    // Both systems become the one holding the current stave; the number of
    // systems is the most either may be.
    void FormActivate();
    // OK closes only when end >= start > 0; otherwise message 969 and the
    // dialog stays open.
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void sestartsysChange();
    void seendsysChange();

    const Score& score_;
    const EditSession& session_;
    QSpinBox* sestartsys_ = nullptr;
    QSpinBox* seendsys_ = nullptr;
    QLineEdit* edStartstave_ = nullptr;
    QLineEdit* edEndstave_ = nullptr;
    QPushButton* bbok_ = nullptr;
    QPushButton* bbcancel_ = nullptr;
    QPushButton* bbexplain_ = nullptr;
    bool activated_ = false;
};

// Shows the dialog modally; true with the systems chosen when it closed
// with OK.
bool ChooseSystemsToSave(const Score& score, const EditSession& session, QWidget* parent, int& firstSystem,
                         int& lastSystem);
