#include "app/mainform.h"

#include "app/dialoglook.h"
#include "app/programvalues.h"
#include "app/qtmessageboxes.h"
#include "dialogs/flashform.h"
#include "dialogs/reportform.h"
#include "dialogs/stavesizedlg.h"
#include "model/debug_options.h"
#include "model/messages.h"
#include "model/report_window.h"
#include "model/services.h"
#include "model/settings.h"
#include "model/tempo.h"
#include "render/gui/text_metrics.h"

TMainForm::TMainForm(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle("Scorvane 6");
    resize(1024, 768);
    OpenSettings(SettingsKey, 0);
    FrameColour = Colour(ReadSettingInteger("Form", "Colour", 0xA66A62));
    PrepareDialogTexture();
    // The model's messages go through the program's boxes from here on; the
    // boxes take themselves out again when the frame goes.
    SetMessageBoxes(new QtMessageBoxes(this));
    ReadDebugOptions();
    ReadCancelledWarnings();
    static QtTextMetrics textMetrics;
    SetTextMetrics(&textMetrics);
    // The flash and the report window live as long as the frame.
    SetFlashWindow(new TFlashform(this));
    SetReportWindow(new TReportform(this));
    static StaveSizeDialogQuestion staveSizeQuestion;
    SetStaveSizeQuestion(&staveSizeQuestion);
}

TMainForm::~TMainForm()
{
    WriteCancelledWarnings();
    CancelledWarnings.reset();
    SetTextMetrics(nullptr);
    SetStaveSizeQuestion(nullptr);
    SetReportWindow(nullptr);
    SetFlashWindow(nullptr);
    CloseSettings();
}
