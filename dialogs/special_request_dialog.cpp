/*
 * Puts two arrangement tools on one form, using the controls that the halve/double and piano
 * reduction modules build. The constructor creates each set inside its group box, preset from the
 * settings, and only arranges them. The destructor hands the final choices back to the settings,
 * so these must outlive the form.
 */
#include "dialogs/special_request_dialog.h"

#include "model/frame.h"
#include "widgets/dialog_buttons.h"
#include "widgets/dialog_look.h"
#include "widgets/radio_group.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TRequestForm::TRequestForm(Score& score, EditSession& session, FrameSettings& settings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint), settings_(settings)
{
    setWindowTitle("By Special Request");
    setObjectName("TRequestForm");
    auto* intro = new QLabel("Occasionally I do special requests for customers: these are those requests.", this);
    intro->setObjectName("Label1");
    intro->setWordWrap(true);
    auto* caution = new QLabel("Use with care as the functions here may not be fully tested.", this);
    caution->setObjectName("Label2");
    caution->setWordWrap(true);

    auto* timeGroup = new QGroupBox(" Double / Halve Time ", this);
    timeGroup->setObjectName("gbDoubleHalve");
    // Called before the layouts below, which need the controls it returns.
    halveDouble_ = MakeHalveDoubleControls(score, session, settings.DoubleExtent, this, timeGroup);
    auto* timeButtons = new QVBoxLayout;
    timeButtons->addWidget(halveDouble_.bbHalf);
    timeButtons->addWidget(halveDouble_.bbDouble);
    timeButtons->addStretch(1);
    auto* timeLayout = new QHBoxLayout(timeGroup);
    timeLayout->addWidget(halveDouble_.rgExtent, 1);
    timeLayout->addLayout(timeButtons);

    auto* pianoGroup = new QGroupBox(" Piano Reduction ", this);
    pianoGroup->setObjectName("gbPianoReduction");
    piano_ = MakePianoReductionControls(score, session, settings.PianoExtent, settings.ReduceType, this, pianoGroup);
    auto* pianoButtons = new QVBoxLayout;
    pianoButtons->addWidget(piano_.bbReduce);
    pianoButtons->addStretch(1);
    auto* pianoLayout = new QHBoxLayout(pianoGroup);
    pianoLayout->addWidget(piano_.rgExtent2);
    pianoLayout->addWidget(piano_.rgtype);
    pianoLayout->addLayout(pianoButtons);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(caution);
    layout->addWidget(timeGroup);
    layout->addWidget(pianoGroup);
    // The entries go in the order OK, Cancel, Explain. OK is left empty, and Abort takes the place
    // of Cancel.
    layout->addLayout(MakeDialogButtonRow(this, {{}, {"bbAbort", "&Abort"}, {"bbExplain", "Explain"}}).layout);
    ApplyDialogLook(this);
}

// Runs however the form was closed, so Abort keeps the choices too. The controls can still be read
// here because Qt deletes child widgets in the base class destructor, after this body.
TRequestForm::~TRequestForm()
{
    StoreHalveDoubleChoice(halveDouble_, settings_);
    StorePianoReductionChoices(piano_, settings_);
}
