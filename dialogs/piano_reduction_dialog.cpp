/*
 * Puts the piano reduction controls on a form and runs the reduction they choose. The control set
 * is built by a free function taking any form and parent, and the dialog here is one user of it.
 * The button's click leads to RunPianoReduction, which reads the radio groups at that moment, adds
 * the staves and accepts the form. Storing the choices is a separate step that the owner of the
 * controls must call while they still exist.
 */
#include "dialogs/piano_reduction_dialog.h"

#include "model/frame.h"
#include "model/score.h"
#include "widgets/dialog_buttons.h"
#include "widgets/dialog_look.h"
#include "widgets/radio_group.h"
#include "widgets/wait_cursor.h"
#include "window/piano_reduction.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

PianoReductionControls MakePianoReductionControls(Score& score, EditSession& session, int extent, int type,
                                                  QDialog* form, QWidget* parent)
{
    PianoReductionControls c;
    c.rgExtent2 = new TRadioGroup("rgExtent2", " Extent ", {"C&urrent System", "Wh&ole Score"}, 1, parent);
    c.rgtype = new TRadioGroup("rgtype", " Type ", {"&SATB", "&TTBB", "Oth&er"}, 1, parent);
    c.bbReduce = NamedButton("bbReduce", "Add &reduction", parent);
    // Remembered numbers may lie outside the rows, so they are clamped first: a stored type of 5
    // selects row 2, "Other".
    c.rgExtent2->SetItemIndex(std::clamp(extent, 0, 1));
    c.rgtype->SetItemIndex(std::clamp(type, 0, 2));
    c.rgExtent2->setWhatsThis("Whether the piano staves go below the current system only or below every system.");
    c.rgtype->setWhatsThis("The choir: for SATB the tenor line, for TTBB every line written in treble clef "
                           "arrives in bass clef an octave lower, as it sounds; other choirs keep their clefs.");
    c.bbReduce->setWhatsThis("Adds two braced piano staves below each system, holding the voices two to a stave.");
    // The lambda copies c, a set of pointers, because the local is gone by the time of a click.
    // Score and session are held by reference and must outlive the form; with form as the context
    // object, the connection ends when the form is destroyed.
    QObject::connect(c.bbReduce, &QPushButton::clicked, form, [&score, &session, form, c] {
        RunPianoReduction(score, session, form, c);
    });
    return c;
}

void StorePianoReductionChoices(const PianoReductionControls& controls, FrameSettings& settings)
{
    // A negative index, meaning that no row is chosen, is stored as 0, the first row.
    settings.PianoExtent = std::max(controls.rgExtent2->ItemIndex(), 0);
    settings.ReduceType = std::max(controls.rgtype->ItemIndex(), 0);
}

void RunPianoReduction(Score& score, EditSession& session, QDialog* form,
                       const PianoReductionControls& controls)
{
    const bool whole = controls.rgExtent2->ItemIndex() == 1;
    {
        // The inner block ends the hourglass's life before accept() closes the form.
        WaitCursor hourglass;
        if (whole)
            AddPianoReduction(score, session, 1, score.NStaves, std::max(controls.rgtype->ItemIndex(), 0));
        else
            AddPianoReduction(score, session, session.CurStave, session.CurStave, std::max(controls.rgtype->ItemIndex(), 0));
    }
    form->accept();
}

Tpianoredform::Tpianoredform(Score& score, EditSession& session, FrameSettings& settings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint), settings_(settings)
{
    setWindowTitle("Piano Reduction");
    setObjectName("Tpianoredform");
    controls_ = MakePianoReductionControls(score, session, settings.PianoExtent, settings.ReduceType, this, this);
    auto* groups = new QHBoxLayout;
    groups->addWidget(controls_.rgExtent2);
    groups->addWidget(controls_.rgtype);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    DialogButtonRow row = MakeDialogButtonRow(this, {{}, {"bbAbort", "&Abort"}, {"bbExplain", "Explain"}});
    row.layout->insertWidget(1, controls_.bbReduce);
    layout->addLayout(row.layout);
    ApplyDialogLook(this);
}

// Runs on every way out, Abort included. The radio groups are child widgets, which the QDialog
// base deletes only after this body, so they can still be read here; the settings must outlive the
// dialog.
Tpianoredform::~Tpianoredform() { StorePianoReductionChoices(controls_, settings_); }
