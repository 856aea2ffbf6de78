/*
 * Collects the settings for a report in a modal form and turns them into plain integers and back.
 * Each group of widgets has a getter and a setter that mirror each other, so a caller can preset
 * the form, run it and read the same encoding afterwards. Nothing is stored beside the widgets:
 * their state is the data, and the order of the rows and radio items built in the constructor
 * decides what each bit or number means.
 */
#include "dialogs/style_advisor_dialog.h"

#include "model/curve_chains.h"
#include "widgets/dialog_buttons.h"
#include "widgets/dialog_look.h"
#include "widgets/radio_group.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

// Until a caller presets it, the form stands at no topics, range 1 and options 2 (advisory text
// without nil reports).
Tstyleadvisor::Tstyleadvisor(std::uint8_t terminology, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setWindowTitle(QString::fromStdString("Style " + AdviserWord(terminology)));
    setObjectName("Tstyleadvisor");

    auto* label = new QLabel("Advice given on:", this);
    label->setObjectName("Label1");
    clbactions_ = new QListWidget(this);
    clbactions_->setObjectName("clbactions");
    // The position of a line here is its bit in GetTopics and SetTopics: the first line is bit 0
    // (value 1), the sixth is bit 5 (value 32). Moving a line changes the meaning of masks kept by
    // callers.
    const QString topics[] = {QString::fromStdString(BarWordCapital(terminology) + " length check"),
                              "Barlines",
                              "Notes and rests",
                              "Clef, key & time signatures",
                              "Symbol positioning",
                              "SV specific problems"};
    for (const QString& topic : topics) {
        auto* item = new QListWidgetItem(topic, clbactions_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Setting a check state, even an unticked one, is what makes the list view draw a box
        // beside the text.
        item->setCheckState(Qt::Unchecked);
    }
    auto* all = NamedButton("butAll", "A&ll", this);
    auto* none = NamedButton("butNone", "&None", this);
    connect(all, &QPushButton::clicked, this, [this] { CheckAll(true); });
    connect(none, &QPushButton::clicked, this, [this] { CheckAll(false); });

    // The item order matters, since GetRange is the item index plus one.
    rgRange_ = new TRadioGroup("rgRange", " Range ", {"This s&ystem", "This &page", "&Whole score"}, 1, this);
    rgRange_->SetItemIndex(0);
    auto* options = new QGroupBox(" Output options ", this);
    options->setObjectName("gboptions");
    cbAdvisory_ = NamedCheckBox("cbAdvisory", "With advisory text", options);
    cbAdvisory_->setChecked(true);
    cbnilreports_ = NamedCheckBox("cbnilreports", "With nil reports", options);
    auto* optionLayout = new QVBoxLayout(options);
    optionLayout->addWidget(cbAdvisory_);
    optionLayout->addWidget(cbnilreports_);

    clbactions_->setWhatsThis("Tick the subjects the report is to give advice on.");
    rgRange_->setWhatsThis("The part of the score that is looked over.");
    cbAdvisory_->setWhatsThis("Each warning is followed by a paragraph explaining what is usually done.");
    cbnilreports_->setWhatsThis("Checks that found nothing say so, rather than being left out of the report.");

    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(all);
    listButtons->addWidget(none);
    listButtons->addStretch(1);
    auto* left = new QVBoxLayout;
    left->addWidget(label);
    left->addWidget(clbactions_, 1);
    left->addLayout(listButtons);
    auto* right = new QVBoxLayout;
    right->addWidget(rgRange_);
    right->addWidget(options);
    right->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addLayout(left, 1);
    row->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(
        MakeDialogButtonRow(this, {{"bbOK", "Produce &Report"}, {"bbAbort", "&Abort"}, {"bbExplain", "Explain"}})
            .layout);
    ApplyDialogLook(this);
}

void Tstyleadvisor::CheckAll(bool checked)
{
    for (int k = 0; k < clbactions_->count(); ++k)
        clbactions_->item(k)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// Rows 0 and 2 ticked give 1 | 4 = 5; no ticks give 0.
std::int32_t Tstyleadvisor::GetTopics() const
{
    std::int32_t topics = 0;
    for (int k = 0; k < clbactions_->count(); ++k)
        if (clbactions_->item(k)->checkState() == Qt::Checked)
            topics |= 1 << k;
    return topics;
}

// Every row is written, so ticks left from before are cleared. With 5, rows 0 and 2 are ticked and
// the rest unticked; bits past the last row have no effect.
void Tstyleadvisor::SetTopics(std::int32_t topics)
{
    for (int k = 0; k < clbactions_->count(); ++k)
        clbactions_->item(k)->setCheckState((topics >> k) & 1 ? Qt::Checked : Qt::Unchecked);
}

// With no item chosen a negative index counts as the first, so the range is still 1.
int Tstyleadvisor::GetRange() const { return std::max(rgRange_->ItemIndex(), 0) + 1; }
// Out-of-range values go to the nearest end: 0 selects the first item, 7 the third.
void Tstyleadvisor::SetRange(int range) { rgRange_->SetItemIndex(std::clamp(range, 1, 3) - 1); }

int Tstyleadvisor::GetOptions() const
{
    return (cbnilreports_->isChecked() ? 1 : 0) | (cbAdvisory_->isChecked() ? 2 : 0);
}

// Only the two lowest bits are looked at: 3 ticks both boxes, 0 clears both.
void Tstyleadvisor::SetOptions(int options)
{
    cbnilreports_->setChecked(options & 1);
    cbAdvisory_->setChecked(options & 2);
}
