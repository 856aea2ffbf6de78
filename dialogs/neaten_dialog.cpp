/*
 * Lays out the choices for a neatening and hands them back as plain numbers and flags; no stave is
 * touched here. The constructor creates the controls with their defaults, and the setters and
 * getters then translate between the caller's values and the state of the controls. The extent
 * group and the OK button are tied together by EnableOk, which runs at the end of construction, on
 * a click in the group and in SetExtent. The spacing ratio lives only as a slider position, so it
 * has a resolution of one hundredth.
 */
#include "dialogs/neaten_dialog.h"

#include "model/utilities.h"
#include "widgets/dialog_buttons.h"
#include "widgets/dialog_look.h"
#include "widgets/radio_group.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

TNeatendlg2::TNeatendlg2(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle("Neaten Stave(s)");
    setObjectName("TNeatendlg2");
    rgExtent_ = new TRadioGroup("rgExtent", " Extent ",
                                {"This &system", "This &page", "All except &Last", "&Whole Score"}, 1, this);
    rgExtent_->SetItemIndex(0);
    cbRJ_ = new QCheckBox("With Right &Justify", this);
    cbRJ_->setObjectName("cbRJ");
    seProximity_ = new QSpinBox(this);
    seProximity_->setObjectName("seProximity");
    // QSpinBox pulls a value outside its range to the nearer end, so SetProximity needs no check
    // of its own: 120 becomes 99.
    seProximity_->setRange(0, 99);
    seProximity_->setValue(0);
    auto* proximityLabel = new QLabel("Pro&ximity", this);
    proximityLabel->setBuddy(seProximity_);
    rgSpacing_ = new TRadioGroup("rgSpacing", " Left Spacing ", {"&Tight", "St&andard", "&Broad"}, 1, this);
    rgSpacing_->SetItemIndex(1);
    tbtype_ = new QSlider(Qt::Horizontal, this);
    tbtype_->setObjectName("tbtype");
    // Whole positions from 0 to 100 give the ratio steps of 0.01. The steps of 5 apply to keys and
    // page clicks; SetSpacingRatio can still place the slider between ticks, at 37 for example.
    tbtype_->setRange(0, 100);
    tbtype_->setSingleStep(5);
    tbtype_->setPageStep(5);
    tbtype_->setTickInterval(5);
    tbtype_->setTickPosition(QSlider::TicksBelow);
    tbtype_->setValue(50);
    auto* spacingLabel = new QLabel("&Note Spacing", this);
    spacingLabel->setBuddy(tbtype_);

    rgExtent_->setWhatsThis("Which systems are neatened. \"All except Last\" leaves the last system of the "
                            "score as it is.");
    cbRJ_->setWhatsThis("Each system is first stretched so that its music reaches the right end of the "
                        "staves.");
    seProximity_->setWhatsThis("Notes of different staves closer than this are taken to sound together.");
    rgSpacing_->setWhatsThis("How much room the clef, key and time signatures at the start of each stave "
                             "get before the music.");
    tbtype_->setWhatsThis("Towards \"Durational\" the space between notes follows their lengths; towards "
                          "\"Equal\" every note gets the same space.");

    auto* ends = new QHBoxLayout;
    ends->addWidget(new QLabel("Durational", this));
    ends->addStretch();
    ends->addWidget(new QLabel("Equal", this));
    auto* grid = new QGridLayout;
    grid->addWidget(rgExtent_, 0, 0, 2, 1);
    grid->addWidget(cbRJ_, 0, 1, 1, 2);
    grid->addWidget(proximityLabel, 1, 1);
    grid->addWidget(seProximity_, 1, 2);
    grid->addWidget(rgSpacing_, 2, 0);
    auto* spacing = new QVBoxLayout;
    spacing->addWidget(spacingLabel);
    spacing->addWidget(tbtype_);
    spacing->addLayout(ends);
    grid->addLayout(spacing, 2, 1, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    const DialogButtonRow row =
        MakeDialogButtonRow(this, {{"bbOK", "&OK"}, {"bbCancel", "&Cancel"}, {"bbExplain", "Explain"}});
    // Must be set before the EnableOk call that ends the constructor, which does nothing while the
    // pointer is null.
    ok_ = row.ok;
    layout->addLayout(row.layout);
    rgExtent_->OnClick([this] { EnableOk(); });
    ApplyDialogLook(this);
    EnableOk();
}

// A negative index means that no extent is chosen, and OK is then greyed so that the dialog cannot
// be accepted with it.
void TNeatendlg2::EnableOk()
{
    if (ok_)
        ok_->setEnabled(rgExtent_->ItemIndex() >= 0);
}

// Passes the index on unchanged, so it is negative while no extent is chosen; GetLeftSpacing, by
// contrast, turns that case into 0.
int TNeatendlg2::GetExtent() const { return rgExtent_->ItemIndex(); }
void TNeatendlg2::SetExtent(int extent)
{
    rgExtent_->SetItemIndex(extent);
    EnableOk();
}
bool TNeatendlg2::GetRightJustify() const { return cbRJ_->isChecked(); }
void TNeatendlg2::SetRightJustify(bool on) { cbRJ_->setChecked(on); }
int TNeatendlg2::GetProximity() const { return seProximity_->value(); }
void TNeatendlg2::SetProximity(int proximity) { seProximity_->setValue(proximity); }
int TNeatendlg2::GetLeftSpacing() const { return std::max(rgSpacing_->ItemIndex(), 0); }
// Out-of-range values go to the nearest item: -1 selects Tight, 5 selects Broad.
void TNeatendlg2::SetLeftSpacing(int spacing) { rgSpacing_->SetItemIndex(std::clamp(spacing, 0, 2)); }
double TNeatendlg2::GetSpacingRatio() const { return double(tbtype_->value()) / double(tbtype_->maximum()); }
void TNeatendlg2::SetSpacingRatio(double ratio)
{
    // Rounds before the cast because the cast alone cuts off the fraction: 0.29 times 100 comes
    // out just below 29 in floating point and would land on 28.
    tbtype_->setValue(int(RoundHalfEven(double(tbtype_->maximum()) * ratio)));
}
