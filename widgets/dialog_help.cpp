/*
 * Finds the help topic for F1 in a dialog and opens it. InstallDialogHelpKey adds the shortcut;
 * when it is pressed, DialogHelpContext walks from the focused control up to the dialog looking
 * for a context number, and falls back on the table of dialog names. Zero means "no topic"
 * throughout, and the shortcut's handler turns it into the contents page.
 */
#include "widgets/dialog_help.h"

#include "model/help.h"

#include <QApplication>
#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

namespace {

// Marks the shortcut as this code's own, so that a second installation can find it.
const char* const HelpKeyName = "dialogHelpKey";

} // namespace

const std::vector<DialogTopic>& DialogTopics()
{
    // Built at the first call and kept for the rest of the run. The names have to match the
    // dialogs' object names letter for letter.
    static const std::vector<DialogTopic> topics = {
        {"Tbindform", 10100},      {"TXposeForm", 11100},      {"TSymbolForm", 22000},
        {"Taccidattform", 40100},  {"Twigdlg", 40200},         {"TBarform", 40300},
        {"blockmodeaction", 40400}, {"Tchooseform", 40500},    {"Tclefattr", 40600},
        {"TCurvattDlg", 40700},    {"TCutoffWhere", 40800},    {"Tfavfontform", 40900},
        {"Tbarnumberform", 41000}, {"TGlobalAttForm", 41100},  {"THairattrdlg", 41200},
        {"TchooseHF", 41300},      {"TKeysigDialog", 41400},   {"TLayoutchange", 41500},
        {"Tlegdialog", 41600},     {"TLineDialog", 41700},     {"TNeatendlg2", 41800},
        {"TNotealigdlg", 41900},   {"TNoteAttForm", 42000},    {"TPageLayout2", 42100},
        {"TFormPageNum", 42200},   {"TPaperdialog", 42300},    {"TReflow", 42400},
        {"TReportform", 42500},    {"TToolsform", 42600},      {"TStaveInfo", 42700},
        {"Tstavesizedlg", 42800},  {"TSysWizform", 42900},     {"TTemplateSelect", 43000},
        {"Ttempodialog", 43100},   {"TTextAttDialog", 43200},  {"TTextinfo", 43300},
        {"Ttimesigdialog", 43400}, {"TTremulobeams", 43500},   {"TFormTuplet", 43600},
        {"Ttypeselect", 43700},    {"THairpinform", 43800},    {"TVertJust", 43900},
        {"TSingleDialog", 44000},  {"TFlashform", 44100},      {"TOptionForm2", 44200},
        {"TGHBopts", 44300},       {"AboutBox", 44400},        {"ExceptionForm", 44500},
        {"programmerinfoform", 44600}, {"TformTidy", 44700},   {"TipsForm", 6100},
        {"UserExplainform", 6200}, {"TPlayForm", 37100},
        {"Tstyleadvisor", 45110},  {"TRTFReport", 45120},      {"TformErrors", 45130},
        {"Ttitleerror", 45140},    {"TformStaveName", 45150},
        {"Tpianoredform", 45610},  {"Tdoublehalve", 45620},    {"TRequestForm", 45630},
        {"TRandmusic", 45640},
        {"TInfoForm", 45710},      {"Tformfind1", 45720},      {"TFormfind2", 45730},
        {"TChangefont", 45740},
        {"TInstrumentForm", 46100}, {"TTemperForm", 46200},
        {"Tformcheckbars", 46300}, {"Tbadbarform", 46400},
        {"TABCchoose", 46550},     {"Tabcshow", 46560},
        {"TfrmExportABC", 46600},
        {"TLayoutconfirm4", 46800},
        {"TImportform", 46750},
        {"TPartExForm", 46700},
    };
    return topics;
}

std::int32_t DialogTopicOf(const QString& dialogName)
{
    // The case counts: "TReflow" gives 42400, while "treflow" gives 0.
    for (const DialogTopic& topic : DialogTopics())
        if (dialogName == QLatin1String(topic.dialog))
            return topic.context;
    return 0;
}

std::int32_t DialogHelpContext(const QWidget* dialog)
{
    if (!dialog)
        return 0;
    const QWidget* focus = QApplication::focusWidget();
    // The focus may be nowhere or in another window, such as a nested dialog. The search then
    // starts at the dialog itself, so that a stranger's topic is not opened.
    if (!focus || focus->window() != dialog)
        focus = dialog;
    // The walk reads the dialog's own property last and stops there. Going on to its parent would
    // pick up the topic of the window that opened it.
    for (const QWidget* w = focus; w; w = w == dialog ? nullptr : w->parentWidget()) {
        // A property that was not set reads as 0, so the walk passes on to the parent.
        const int context = w->property("helpContext").toInt();
        if (context != 0)
            return context;
    }
    return DialogTopicOf(dialog->objectName());
}

void InstallDialogHelpKey(QWidget* dialog)
{
    // Only direct children are searched, so the key of a dialog nested in this one is not taken
    // for its own. Two F1 shortcuts in one window would be ambiguous, and Qt would then fire
    // neither's activated signal.
    if (!dialog || dialog->findChild<QShortcut*>(HelpKeyName, Qt::FindDirectChildrenOnly))
        return;
    auto* key = new QShortcut(QKeySequence(Qt::Key_F1), dialog);
    key->setObjectName(HelpKeyName);
    key->setContext(Qt::WindowShortcut);
    // The topic is looked up at each press, not at installation, so it follows the focus and any
    // context set later. The dialog as receiver ends the connection when it is destroyed.
    QObject::connect(key, &QShortcut::activated, dialog, [dialog] {
        const std::int32_t context = DialogHelpContext(dialog);
        if (context != 0)
            ShowHelpContext(context);
        else
            RequestHelp(HelpContents);
    });
}
