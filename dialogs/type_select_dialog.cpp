/*
 * Turns a bit set of object types into a grid of buttons, one for each kind in a table, and
 * records which one was pressed. The constructor does all the building; each enabled button stores
 * its type and accepts the dialog. Callers look at ChosenType after the dialog closes.
 */
#include "dialogs/type_select_dialog.h"

#include "model/records.h"
#include "widgets/dialog_buttons.h"
#include "widgets/dialog_look.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One button of the grid. `chosen` is the type reported when it is pressed, while `types` may name
// several types that make it available.
struct KindButton {
    const char* name;
    const char* caption;
    int chosen;
    std::uint32_t types;   // the types that enable it, as bits
};

// Shifting an unsigned 1 keeps the mask well defined for types 0 to 31; a higher number would not
// fit the 32 bits.
constexpr std::uint32_t Bit(int type) { return 1u << type; }

// The order here is the order on screen. Text is the one kind that gathers several types: a
// selection holding only page text enables the button, and pressing it reports otFulltext, so the
// caller has to treat that as text of all four types.
constexpr KindButton KindButtons[] = {
    {"ButNotes", "&Notes", otNote, Bit(otNote)},
    {"ButAccids", "Acc&identals", otAccidental, Bit(otAccidental)},
    {"ButClefs", "&Clefs", otClef, Bit(otClef)},
    {"ButKeysigs", "&Key signatures", otKeysig, Bit(otKeysig)},
    {"ButLines", "&Lines", otLine, Bit(otLine)},
    {"ButHairpins", "&Hairpins", otHairpin, Bit(otHairpin)},
    {"ButCurves", "C&urves", otCurve, Bit(otCurve)},
    {"ButText", "&Text", otFulltext, Bit(otPageText) | Bit(otHeadertext) | Bit(otFootertext) | Bit(otFulltext)},
    {"butTempo", "T&empo Marks", otTempo, Bit(otTempo)},
};

} // namespace

Ttypeselect::Ttypeselect(std::uint32_t present, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle("Object type selection");
    setObjectName("Ttypeselect");
    auto* label1 = new QLabel("The following object types have been selected:", this);
    label1->setObjectName("Label1");
    auto* label2 = new QLabel("Select which type of object you wish to inspect or alter the properties of:", this);
    label2->setObjectName("Label2");
    auto* box = new QGroupBox(" Types selected ", this);
    box->setObjectName("GroupBox1");
    auto* grid = new QGridLayout(box);
    int k = 0;
    for (const KindButton& b : KindButtons) {
        auto* button = new QPushButton(b.caption, box);
        button->setObjectName(b.name);
        // One shared bit is enough to enable the button; kinds absent from the selection stay
        // visible but disabled.
        button->setEnabled((present & b.types) != 0);
        // Three buttons to a row: the eighth, k = 7, goes to row 2, column 1.
        grid->addWidget(button, k / 3, k % 3);
        ++k;
        // The click comes long after the loop has ended, so the handler keeps its own copy of the
        // type.
        const int chosen = b.chosen;
        connect(button, &QPushButton::clicked, this, [this, chosen] {
            // Stored before accept(), so the choice is already in place when the dialog reports
            // that it has finished.
            chosenType_ = chosen;
            accept();
        });
    }
    const DialogButtonRow buttons =
        MakeDialogButtonRow(this, {.cancel = {"bbabort", "C&ancel"}, .explain = {"bbExplain", "Explain"}});
    box->setWhatsThis("Only the objects of the kind you choose stay selected; their dialog opens next.");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label1);
    layout->addWidget(label2);
    layout->addWidget(box);
    layout->addLayout(buttons.layout);
    ApplyDialogLook(this);
}

// Looks a button up by its object name, searching nested widgets too, since the kind buttons are
// children of the group box. Gives null when no button has that name.
QPushButton* Ttypeselect::button(const char* name) const
{
    return findChild<QPushButton*>(name);
}
