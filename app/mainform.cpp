#include "app/mainform.h"

#include "app/dialoglook.h"
#include "app/programvalues.h"
#include "model/settings.h"

TMainForm::TMainForm(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle("Scorvane 6");
    resize(1024, 768);
    OpenSettings(SettingsKey, 0);
    FrameColour = Colour(ReadSettingInteger("Form", "Colour", 0xA66A62));
    PrepareDialogTexture();
}

TMainForm::~TMainForm()
{
    CloseSettings();
}
