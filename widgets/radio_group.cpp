/*
 * Keeps a list of radio buttons, a QButtonGroup and a grid in step, so that a button's place in
 * buttons_ is also its id in the group and decides its grid cell. Inserting and deleting renumber
 * the ids, set last_ anew and lay the grid out again. Clicks and choices made from code meet in
 * Chosen, which runs the reaction when the checked index differs from last_. Two free helpers
 * build plain groups without this tracking.
 */
#include "widgets/radio_group.h"

#include <QButtonGroup>
#include <QBoxLayout>
#include <QGroupBox>
#include <QGridLayout>
#include <QRadioButton>

QString CaptionLetters(const QString& caption)
{
    QString letters;
    for (QChar c : caption)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            letters += c.toLower();
    return letters;
}

TRadioGroup::TRadioGroup(const char* name, const QString& caption, const QStringList& items, int columns,
                         QWidget* parent)
    : QGroupBox(caption, parent), columns_(std::max(1, columns))
{
    setObjectName(name);
    group_ = new QButtonGroup(this);
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(6, 2, 6, 2);
    grid_->setVerticalSpacing(1);
    // InsertItem uses group_, grid_ and columns_, so all three must be set before the first item
    // goes in.
    for (const QString& item : items)
        InsertItem(Count(), item);
    // Moving the choice toggles one button off and another on; heeding just the one that goes on
    // runs Chosen once for the move.
    connect(group_, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            Chosen();
    });
}

void TRadioGroup::Chosen()
{
    const int now = ItemIndex();
    if (now == last_)
        return;
    last_ = now;
    if (reaction_)
        reaction_();
}

int TRadioGroup::ItemIndex() const
{
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i]->isChecked())
            return int(i);
    return -1;
}

void TRadioGroup::SetItemIndex(int index)
{
    if (index < 0 || index >= Count()) {
        // An exclusive group refuses to uncheck its checked button, so exclusiveness is lifted
        // while the buttons are cleared.
        group_->setExclusive(false);
        for (QRadioButton* b : buttons_)
            b->setChecked(false);
        group_->setExclusive(true);
        last_ = -1;
        return;
    }
    buttons_[std::size_t(index)]->setChecked(true);
    // The toggle has normally run Chosen already; last_ then equals the index and this call
    // returns without a second reaction.
    Chosen();
}

QString TRadioGroup::Item(int index) const
{
    return index >= 0 && index < Count() ? buttons_[std::size_t(index)]->text() : QString();
}

QStringList TRadioGroup::Items() const
{
    QStringList items;
    for (const QRadioButton* b : buttons_)
        items << b->text();
    return items;
}

void TRadioGroup::DeleteItem(int index)
{
    if (index < 0 || index >= Count())
        return;
    QRadioButton* gone = buttons_[std::size_t(index)];
    const bool wasChosen = gone->isChecked();
    group_->removeButton(gone);
    buttons_.erase(buttons_.begin() + index);
    delete gone;
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        group_->setId(buttons_[i], int(i));
    // The index may shift though the choice does not: with item 2 chosen, deleting item 0 makes
    // last_ 1, and no reaction runs.
    last_ = wasChosen ? -1 : ItemIndex();
    Relayout();
}

void TRadioGroup::InsertItem(int index, const QString& caption)
{
    index = std::clamp(index, 0, Count());
    auto* button = new QRadioButton(caption, this);
    buttons_.insert(buttons_.begin() + index, button);
    group_->addButton(button);
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        group_->setId(buttons_[i], int(i));
    last_ = ItemIndex();
    Relayout();
}

void TRadioGroup::SetColumns(int columns)
{
    columns_ = std::max(1, columns);
    Relayout();
}

bool TRadioGroup::MarkNoChange()
{
    for (int i = 0; i < Count(); ++i) {
        if (CaptionLetters(Item(i)) == "nochange") {
            DeleteItem(i);
            if (Count() < columns_)
                SetColumns(std::max(1, Count()));
            return true;
        }
    }
    return false;
}

void TRadioGroup::Relayout()
{
    for (QRadioButton* b : buttons_)
        grid_->removeWidget(b);
    // Items run down the columns, as many rows as the longest column needs.
    const int rows = (Count() + columns_ - 1) / columns_;
    // Five items in two columns give (5 + 2 - 1) / 2 = 3 rows: items 0 to 2 fill column 0, items 3
    // and 4 column 1. The division needs columns_ to be at least 1, which the constructor and
    // SetColumns ensure.
    for (int i = 0; i < Count(); ++i)
        grid_->addWidget(buttons_[std::size_t(i)], rows ? i % rows : 0, rows ? i / rows : 0);
}

QRadioButton* AddRadioButton(QButtonGroup* group, QWidget* parent, const QString& caption, int id)
{
    auto* button = new QRadioButton(caption, parent);
    group->addButton(button, id);
    return button;
}

QGroupBox* RadioButtonBox(QWidget* owner, const char* name, const QString& caption, QButtonGroup*& group,
                          std::initializer_list<QString> items, Qt::Orientation direction)
{
    auto* box = new QGroupBox(caption, owner);
    box->setObjectName(name);
    group = new QButtonGroup(owner);
    QBoxLayout* line = direction == Qt::Horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(box))
                                                   : static_cast<QBoxLayout*>(new QVBoxLayout(box));
    int id = 0;
    for (const QString& item : items)
        line->addWidget(AddRadioButton(group, box, item, id++));
    return box;
}
