#pragma once

#include <initializer_list>

// A captioned group of radio buttons answering with the index of the chosen
// item, as the attribute dialogs use them: choosing an item from code runs
// the same reaction as the user's click, items can be deleted and inserted
// while the dialog opens ("No change" goes when one object is selected), and
// no item may be chosen at all (index -1).

#include <QGroupBox>
#include <QStringList>

#include <functional>
#include <vector>

class QButtonGroup;
class QGridLayout;
class QRadioButton;

class TRadioGroup : public QGroupBox {
    Q_OBJECT

public:
    TRadioGroup(const char* name, const QString& caption, const QStringList& items, int columns = 1,
                QWidget* parent = nullptr);

    // -1 when no item is chosen.
    int ItemIndex() const;
    // Chooses the item (-1 chooses none); a change runs the reaction.
    void SetItemIndex(int index);
    int Count() const { return int(buttons_.size()); }
    QString Item(int index) const;
    QStringList Items() const;
    void DeleteItem(int index);
    void InsertItem(int index, const QString& caption);
    int Columns() const { return columns_; }
    void SetColumns(int columns);
    QRadioButton* Button(int index) const { return buttons_[std::size_t(index)]; }

    // Runs after every change of the chosen item, by the user or by code.
    void OnClick(std::function<void()> reaction) { reaction_ = std::move(reaction); }

    // Deletes the first item whose letters, without case, read "nochange",
    // and lowers the column count to the item count when that is smaller.
    // False when there is no such item.
    bool MarkNoChange();

private:
    void Relayout();
    void Chosen();

    std::vector<QRadioButton*> buttons_;
    QButtonGroup* group_ = nullptr;
    QGridLayout* grid_ = nullptr;
    int columns_ = 1;
    int last_ = -1;
    std::function<void()> reaction_;
};

// "No c&hange" and "No change" read "nochange": the letters A to Z and a to
// z of a caption, lower-cased.
QString CaptionLetters(const QString& caption);

// A radio button with the caption, made a member of the group with the id.
QRadioButton* AddRadioButton(QButtonGroup* group, QWidget* parent, const QString& caption, int id);

// A captioned box named `name` holding a radio button for each item, in a
// row or a column, with ids 0, 1, ...; `group` is made for them. The box and
// the group belong to `owner`.
QGroupBox* RadioButtonBox(QWidget* owner, const char* name, const QString& caption, QButtonGroup*& group,
                          std::initializer_list<QString> items, Qt::Orientation direction = Qt::Horizontal);
