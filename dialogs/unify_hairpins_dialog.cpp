/*
 * Collects a mouth size, a scope and an alignment option for hairpins, and shows their effect in a
 * small drawn preview. Changing the size or the alignment redraws the preview through the
 * controls' signals, whether the user or a setter made the change; the scope does not affect it.
 * The values live in the controls, and the settings supply the wording and the preview's colours.
 */
#include "dialogs/unify_hairpins_dialog.h"

#include "model/frame.h"
#include "model/score.h"
#include "widgets/dialog_buttons.h"
#include "widgets/dialog_look.h"
#include "widgets/radio_group.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSpinBox>
#include <QVBoxLayout>

THairpinform::THairpinform(const FrameSettings& settings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      settings_(settings)
{
    setWindowTitle("Unify Hairpin Shapes");
    setObjectName("THairpinform");
    seMouth_ = new QSpinBox(this);
    seMouth_->setObjectName("seMouth");
    seMouth_->setRange(6, 30);
    // Stepping from 16 by 2 stays on even sizes, which halve exactly in the preview; an odd size
    // can still be typed.
    seMouth_->setSingleStep(2);
    seMouth_->setValue(16);
    auto* mouthLabel = new QLabel("&Mouth Size", this);
    mouthLabel->setBuddy(seMouth_);
    const QString stave = settings.Terminology == 1 ? "staff" : "stave";
    rgScope_ = new TRadioGroup("rgScope", " Scope ", {"&This " + stave, "T&his system", "&All staves"}, 1, this);
    rgScope_->SetItemIndex(0);
    cbSameVert_ = new QCheckBox("Same &Vertical Position", this);
    cbSameVert_->setObjectName("cbSameVert");
    image1_ = new QLabel(this);
    image1_->setObjectName("Image1");
    // The preview's fixed size, from which DrawPreview works out its positions.
    picture_ = QImage(200, 70, QImage::Format_RGB32);
    seMouth_->setWhatsThis("How wide every hairpin opens.");
    cbSameVert_->setWhatsThis("The hairpins above a stave line up at one height, and so do those below it.");
    auto* grid = new QGridLayout;
    grid->addWidget(mouthLabel, 0, 0);
    grid->addWidget(seMouth_, 0, 1);
    grid->addWidget(rgScope_, 1, 0, 1, 2);
    grid->addWidget(cbSameVert_, 2, 0, 1, 2);
    grid->addWidget(image1_, 0, 2, 3, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(
        MakeDialogButtonRow(this, {{"bbOK", "&OK"}, {"bbCancel", "&Cancel"}, {"bbExplain", "Explain"}}).layout);
    connect(seMouth_, &QSpinBox::valueChanged, this, [this] { DrawPreview(); });
    connect(cbSameVert_, &QCheckBox::toggled, this, [this] { DrawPreview(); });
    ApplyDialogLook(this);
    // The starting values were set before the signals were connected, so the first picture has to
    // be drawn here.
    DrawPreview();
}

int THairpinform::GetMouthSize() const { return seMouth_->value(); }
// Sizes outside 6 to 30 are moved to the nearest end.
void THairpinform::SetMouthSize(int size) { seMouth_->setValue(size); }
// No selection, -1, counts as the first scope.
int THairpinform::GetScope() const { return std::max(rgScope_->ItemIndex(), 0); }
bool THairpinform::GetSameVertical() const { return cbSameVert_->isChecked(); }
void THairpinform::SetSameVertical(bool on) { cbSameVert_->setChecked(on); }

// Repaints the whole picture from the current controls: one hairpin opening to the right and one
// opening to the left, at the same height or at two different ones.
void THairpinform::DrawPreview()
{
    picture_.fill(ToQColor(settings_.PaperColour));
    const int w = picture_.width(), h = picture_.height();
    // Half the mouth lies on each side of the axis: 16 gives 8 up and 8 down. Integer division
    // makes 17 look the same as 16.
    const int half = GetMouthSize() / 2;
    const bool same = GetSameVertical();
    // With a height of 70 the axes lie at 23 and 46, or both at 35 when aligned. The largest half
    // mouth, 15, then reaches from 8 to 61 and stays inside the picture.
    const int leftAxis = same ? h / 2 : h / 3;
    const int rightAxis = same ? h / 2 : 2 * h / 3;
    QPainter painter(&picture_);
    painter.setPen(ToQColor(settings_.InkColour));
    // Draws two lines that meet at the point on the axis. With a width of 200 the left hairpin
    // runs from its point at 10 to its mouth at 50, the right one from its mouth at 140 to its
    // point at 190.
    auto wedge = [&](int mouthX, int pointX, int axis) {
        painter.drawLine(mouthX, axis - half, pointX, axis);
        painter.drawLine(mouthX, axis + half, pointX, axis);
    };
    wedge(50, 10, leftAxis);
    wedge(w - 60, w - 10, rightAxis);
    // Painting is finished before the image is copied into the label's pixmap.
    painter.end();
    image1_->setPixmap(QPixmap::fromImage(picture_));
}
