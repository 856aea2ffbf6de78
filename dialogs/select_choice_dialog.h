#pragma once

// A one-click choice from a list: the caller sets the caption, the label
// above the list, the list's caption and its items (none chosen), and shows
// the dialog modally. A click on an item closes it at once with 1000 + the
// item's index; Cancel, Esc or the close box give 2. It changes nothing by
// itself.

#include <QDialog>
#include <QStringList>

class QLabel;
class QPushButton;
class TRadioGroup;

class TselectRG : public QDialog {
    Q_OBJECT

public:
    static constexpr int CancelResult = 2;
    static constexpr int FirstItemResult = 1000;

    explicit TselectRG(QWidget* parent = nullptr);

    // The label above the list, the list's caption and its items; no item
    // is chosen afterwards.
    void SetChoices(const QString& label, const QString& caption, const QStringList& items);
    // The item a result names; -1 for Cancel or any other result.
    static int ChosenItem(int result);

    QLabel* label() const { return label_; }
    TRadioGroup* group() const { return group_; }

    // The invisible OK: the chosen item's result, or Cancel's with none.
    void OKBtnClick();
    void reject() override;

private:
    QLabel* label_ = nullptr;
    TRadioGroup* group_ = nullptr;
    QPushButton* ok_ = nullptr;
};
