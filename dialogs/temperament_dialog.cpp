/*
 * Asks for the playback tuning in a modal dialog. ChooseTemperament presets the form, runs it and
 * copies the answer back only after OK. The radio group's item index is itself the stored tuning
 * number, so reordering the captions would change what existing values mean. A value without an
 * item is carried through in kept_.
 */
#include "dialogs/temperament_dialog.h"

#include "widgets/dialog_buttons.h"
#include "widgets/dialog_look.h"
#include "widgets/radio_group.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

const char* const OneVoiceNote = "Note that if any temperament other than equal temperament is chosen then only "
                                 "one instrumental voice is possible.";

} // namespace

TTemperForm::TTemperForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle("Temperament");
    setObjectName("TTemperForm");

    auto* label1 = new QLabel(OneVoiceNote, this);
    label1->setObjectName("Label1");
    label1->setWordWrap(true);
    rgTemper_ = new TRadioGroup("rgTemper", " Temperament ",
                                {"&Equal temperament", "&Pythagorean", "&Just intonation", "&Meantone",
                                 "&Great Highland Bagpipe tuning"},
                                1, this);
    rgTemper_->setWhatsThis("How playback tunes the twelve notes of the octave. Equal temperament plays every "
                            "instrument of the score; any other tuning plays one instrumental voice, with each "
                            "note of the octave bent to its own pitch.");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label1);
    layout->addWidget(rgTemper_);
    const DialogButtonRow row =
        MakeDialogButtonRow(this, {{"bbOK", "&OK"}, {"BitBtn2", "&Cancel"}, {"bbexplain", "Explain"}});
    layout->addLayout(row.layout);
    ApplyDialogLook(this);
}

void TTemperForm::SetTemperament(int t)
{
    // Stored before the range test, so that a value without an item survives the dialog: with five
    // items, 5 chooses none and GetTemperament hands 5 back. Once the user picks an item, its
    // index wins over kept_.
    kept_ = std::uint8_t(t);
    rgTemper_->SetItemIndex(t >= 0 && t < rgTemper_->Count() ? t : -1);
}

std::uint8_t TTemperForm::GetTemperament() const
{
    const int item = rgTemper_->ItemIndex();
    return item >= 0 ? std::uint8_t(item) : kept_;
}

bool ChooseTemperament(QWidget* parent, std::uint8_t& temperament)
{
    TTemperForm form(parent);
    form.SetTemperament(temperament);
    // Closing the form in any way but OK ends here, before the caller's value is written.
    if (form.exec() != QDialog::Accepted)
        return false;
    temperament = form.GetTemperament();
    return true;
}
