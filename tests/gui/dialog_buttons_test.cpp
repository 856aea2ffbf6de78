// The closing buttons every attribute and text dialog shares: each keeps its
// own names and captions, OK is the default and accepts, Cancel rejects and
// Explain starts "what's this" without closing.
#include "dialogs/accidental_attributes_dialog.h"
#include "dialogs/clef_attributes_dialog.h"
#include "dialogs/curve_attributes_dialog.h"
#include "dialogs/general_attributes_dialog.h"
#include "dialogs/hairpin_attributes_dialog.h"
#include "dialogs/key_signature_dialog.h"
#include "dialogs/note_attributes_dialog.h"
#include "dialogs/tempo_dialog.h"
#include "dialogs/text_attributes_dialog.h"
#include "dialogs/text_info_dialog.h"
#include "dialogs/time_signature_dialog.h"
#include "dialogs/tuplets_dialog.h"
#include "dialogs/type_select_dialog.h"

#include "model/frame.h"
#include "model/recording_boxes.h"
#include "window/attribute_commands.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QWhatsThis>

#include <functional>
#include <memory>

namespace {

// One dialog with its buttons' object names and captions. `make` builds a new dialog on each call,
// because a button that closes one leaves its result behind. Ttypeselect has no OK and TTextinfo
// no Cancel; their null names skip that check.
struct ButtonCase {
    const char* dialog;
    std::function<std::unique_ptr<QDialog>()> make;
    const char* ok;   // name, then caption; null when the dialog has none
    const char* okCaption;
    const char* cancel;
    const char* cancelCaption;
    const char* explain;
};

// The arguments are copied into the function and used again for every dialog it makes. A dialog
// that takes a reference needs std::cref, as Ttempodialog does with Settings; otherwise it would
// refer to the copy inside the function.
template <typename D, typename... Args> std::function<std::unique_ptr<QDialog>()> Make(Args... args)
{
    return [=] { return std::unique_ptr<QDialog>(new D(args...)); };
}

// The settings the dialogs that draw a preview are handed.
const FrameSettings Settings;

// The table is filled before main runs, when no widget may be made yet. It holds only functions,
// so the first dialog is built inside the test.
const ButtonCase Cases[] = {
    {"Tclefattr", Make<Tclefattr>(1), "bbOK", "O&K", "bbCancel", "&Cancel", "bbExplain"},
    // Preset with a key: OK refuses a dialog with none chosen.
    {"TKeysigDialog",
     [] {
         // Kept as its own type until Preset has been called, then handed on as the QDialog that
         // the table's function type returns.
         auto d = std::make_unique<TKeysigDialog>();
         d->Preset({false, 2, false});
         return std::unique_ptr<QDialog>(std::move(d));
     },
     "OKBtn", "&OK", "CancelBtn", "&Cancel", "HelpBtn"},
    {"Ttimesigdialog", Make<Ttimesigdialog>(), "bbOK", "&OK", "bbCancel", "&Cancel", "bbExplain"},
    {"TNoteAttForm", Make<TNoteAttForm>(std::uint8_t(0)), "bbOK", "O&K", "bbCancel", "Cancel", "bbHelp"},
    {"Taccidattform", Make<Taccidattform>(1, false), "bbOK", "O&K", "bbCancel", "&Cancel", "bbExplain"},
    {"Ttempodialog", Make<Ttempodialog>(std::cref(Settings)), "bbOK", "&OK", "bbAbort", "&Abort", "bbExplain"},
    {"TGlobalAttForm", Make<TGlobalAttForm>(), "bbOK", "O&K", "bbCancel", "&Cancel", "bbExplain"},
    {"TFormTuplet", Make<TFormTuplet>(), "bbOK", "&OK", "bbCancel", "C&ancel", "bbExplain"},
    {"Ttypeselect", Make<Ttypeselect>(1u << otClef), nullptr, nullptr, "bbabort", "C&ancel", "bbExplain"},
    {"TTextAttDialog", Make<TTextAttDialog>(1, std::uint8_t(0)), "OKBtn", "&OK", "CancelBtn", "&Cancel", "HelpBtn"},
    {"TTextinfo", Make<TTextinfo>(), "bbOK", "&OK", nullptr, nullptr, "bbExplain"},
    {"TCurvattDlg", Make<TCurvattDlg>(1), "bbOK", "O&K", "bbCancel", "C&ancel", "bbExplain"},
    {"THairattrdlg", Make<THairattrdlg>(1), "BitBtn3", "OK", "BitBtn2", "Abort", "bbExplain"},
};

TEST(DialogButtons, EachDialogKeepsItsNamesAndTheButtonsCloseAsTheySay)
{
    RecordingMessageBoxes boxes;
    for (const ButtonCase& c : Cases) {
        SCOPED_TRACE(c.dialog);
        if (c.ok) {
            std::unique_ptr<QDialog> d = c.make();
            auto* ok = d->findChild<QPushButton*>(c.ok);
            ASSERT_NE(ok, nullptr);
            // text() keeps the ampersand, so the shortcut letter is compared too: "O&K" answers to
            // Alt+K and "&OK" to Alt+O.
            EXPECT_EQ(ok->text(), c.okCaption);
            EXPECT_TRUE(ok->isDefault());
            // A new dialog's result is 0, the same as Rejected. Starting from -1 tells a dialog
            // that was closed from one that was left alone.
            d->setResult(-1);
            ok->click();
            EXPECT_EQ(d->result(), QDialog::Accepted);
        }
        if (c.cancel) {
            // A second dialog, since the first was already accepted.
            std::unique_ptr<QDialog> d = c.make();
            auto* cancel = d->findChild<QPushButton*>(c.cancel);
            ASSERT_NE(cancel, nullptr);
            EXPECT_EQ(cancel->text(), c.cancelCaption);
            EXPECT_FALSE(cancel->isDefault());
            d->setResult(-1);
            // Without the -1 set before it, this click could do nothing and the check below would
            // still pass.
            cancel->click();
            EXPECT_EQ(d->result(), QDialog::Rejected);
        }
        std::unique_ptr<QDialog> d = c.make();
        auto* explain = d->findChild<QPushButton*>(c.explain);
        ASSERT_NE(explain, nullptr);
        // This caption is the same in every dialog, so the table has only the button's name.
        EXPECT_EQ(explain->text(), "Explain");
        d->setResult(-1);
        explain->click();
        EXPECT_TRUE(QWhatsThis::inWhatsThisMode());
        // The mode belongs to the whole application. Left on, it would let the next dialog pass
        // the check above even if its own button did nothing.
        QWhatsThis::leaveWhatsThisMode();
        // Still -1, so the click neither accepted nor rejected the dialog.
        EXPECT_EQ(d->result(), -1);
    }
    // Counts for all the dialogs together: no OK of a dialog as first made raised a message.
    EXPECT_TRUE(boxes.texts().empty());
}

} // namespace
