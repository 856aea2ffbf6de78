/*
 * Lets the user choose a General MIDI instrument, silence or nothing, from family lists or from a
 * list of recent picks. A pick from either kind of list sets the chosen program, shows its name
 * and moves that name to the top of the favourites. While the dialog is open the favourites list
 * widget is itself the working copy: Activate fills it from the settings, and done turns its names
 * back into program numbers and stores them. Program numbers start at 1, and 0 stands for no
 * instrument throughout.
 */
#include "dialogs/instrument_picker.h"

#include "model/colours.h"
#include "model/frame.h"
#include "model/messages.h"
#include "model/tempo.h"
#include "model/text_utils.h"
#include "widgets/dialog_buttons.h"
#include "widgets/dialog_look.h"
#include "widgets/program_values.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A family list carries this base plus its first program minus 1 as its "tag" property, so program
// 1 corresponds to 6000. PickFromFamily and familyList undo the same sum, and all three places
// must agree.
constexpr int FirstInstrumentText = 6000;
// One past the 128 General MIDI programs, and the upper limit of the range checks and searches
// here.
constexpr int SilenceProgram = 129;
const char* const NoInstrument = "(none)";

// Only the first program is stored; the constructor works out the last one.
struct Family {
    const char* label;
    int first;
};

// In captions a single & marks the shortcut letter and && shows a real ampersand.
struct FamilyPage {
    const char* caption;
    std::vector<Family> families;
};

// Eight programs a family; the sound effects end with silence.
const std::vector<FamilyPage>& FamilyPages()
{
    static const std::vector<FamilyPage> pages = {
        {"&Keyboard", {{"Piano", 1}, {"Tuned Percussion", 9}, {"Organ", 17}}},
        {"&Strings", {{"Guitar", 25}, {"Bass", 33}, {"Strings", 41}}},
        {"Ensemble && &Brass", {{"Ensemble", 49}, {"Brass", 57}}},
        {"&Reed && Pipe", {{"Reed", 65}, {"Pipe", 73}}},
        {"S&ynth", {{"Synth Lead", 81}, {"Synth Pad", 89}, {"Synth effects", 97}}},
        {"O&ther", {{"Ethnic", 105}, {"Percussive", 113}, {"Sound Effects", 121}}},
    };
    return pages;
}

// A list exactly rows items high.
void FitRows(QListWidget* list, int rows)
{
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row height is taken from item 0, so the list must be filled before this is called. The
    // frame is counted twice, for top and bottom.
    list->setFixedHeight(list->sizeHintForRow(0) * rows + 2 * list->frameWidth() + 2);
}

} // namespace

// Drops the first word of the full name, which is the program's number.
std::string InstrumentCaption(int program)
{
    std::string name = InstrumentName(program);
    ExtractWord(name);
    return name;
}

// Tries the programs in ascending order, so if two shared a name the lower number would be
// returned. Favourites are held as names while the dialog is open, and this is the way back to
// their numbers.
int ProgramOfInstrument(const std::string& name)
{
    for (int p = 1; p <= SilenceProgram; ++p)
        if (InstrumentCaption(p) == name)
            return p;
    return 0;
}

// Removing the name before inserting it keeps the list free of duplicates. With 20 names, a new
// one makes 21 and the last is cut off; one already present makes 19, then 20, and nothing is
// lost. The name must not be a reference to an element of names itself, because the removal would
// change it.
void PutFavouriteFirst(std::vector<std::string>& names, const std::string& name)
{
    names.erase(std::remove(names.begin(), names.end(), name), names.end());
    names.insert(names.begin(), name);
    if (names.size() > std::size_t(MaxFavouriteInstruments))
        names.resize(std::size_t(MaxFavouriteInstruments));
}

TInstrumentForm::TInstrumentForm(FrameSettings& settings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      settings_(settings)
{
    setWindowTitle("General Midi Instruments");
    setObjectName("TInstrumentForm");

    pages_ = new QTabWidget(this);
    pages_->setObjectName("PageControl1");
    // The active page's caption in bold.
    pages_->setStyleSheet("QTabBar::tab:selected { font-weight: bold; }");
    for (const FamilyPage& page : FamilyPages()) {
        // Made without a parent; addTab below hands the sheet to the tab widget, which then owns
        // it.
        auto* sheet = new QWidget;
        auto* row = new QHBoxLayout(sheet);
        for (const Family& family : page.families) {
            auto* column = new QVBoxLayout;
            auto* label = new QLabel(family.label, sheet);
            auto* list = new QListWidget(sheet);
            list->setObjectName(QString("lb%1").arg(family.first));
            list->setProperty("tag", FirstInstrumentText + family.first - 1);
            // Eight programs, except for the family starting at 121, which runs to 129 and so has
            // nine rows.
            const int last = family.first == 121 ? SilenceProgram : family.first + 7;
            for (int p = family.first; p <= last; ++p)
                list->addItem(QString::fromStdString(InstrumentName(p)));
            FitRows(list, last - family.first + 1);
            label->setBuddy(list);
            column->addWidget(label);
            column->addWidget(list);
            column->addStretch(1);
            row->addLayout(column);
            connect(list, &QListWidget::itemClicked, this,
                    [this, list](QListWidgetItem* item) { PickFromFamily(list, list->row(item)); });
            families_.push_back(list);
        }
        pages_->addTab(sheet, page.caption);
    }
    auto* favouritesSheet = new QWidget;
    auto* favouritesColumn = new QVBoxLayout(favouritesSheet);
    favourites_ = new QListWidget(favouritesSheet);
    favourites_->setObjectName("lbFavourites");
    favourites_->setWhatsThis("The instruments you picked last, the latest at the top.");
    favouritesColumn->addWidget(favourites_);
    connect(favourites_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { PickFavourite(favourites_->row(item)); });
    pages_->addTab(favouritesSheet, "&Favourites");

    auto* panel = new QFrame(this);
    panel->setObjectName("Panel1");
    auto* panelRow = new QHBoxLayout(panel);
    label1_ = new QLabel("Instrument selected: ", panel);
    label1_->setObjectName("Label1");
    label1_->installEventFilter(this);
    edInstrument_ = new QLineEdit(NoInstrument, panel);
    edInstrument_->setObjectName("edInstrument");
    edInstrument_->setReadOnly(true);
    edInstrument_->setWhatsThis("The instrument that OK gives.");
    panelRow->addWidget(label1_);
    panelRow->addWidget(edInstrument_, 1);

    const DialogButtonRow row =
        MakeDialogButtonRow(this, {{"bbOK", "&OK"}, {"bbAbort", "&Abort"}, {"bbExplain", "&Explain"}});
    auto* none = NamedButton("bbNone", "&None", this);
    none->setWhatsThis("Chooses no instrument: the stave plays with the instrument playback gives it.");
    // Looks up where OK stands and inserts None at that place, so it comes directly before OK.
    row.layout->insertWidget(row.layout->indexOf(row.ok), none);
    connect(none, &QPushButton::clicked, this, [this] { ChooseNone(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    layout->addWidget(panel);
    layout->addLayout(row.layout);
    ApplyDialogLook(this);
    // The form itself is light yellow; the panel keeps the dialog colour.
    SetWidgetColour(this, RGBOf(255, 255, 200));
    SetWidgetColour(panel, DialogColour(FrameColour));
}

// Any number outside 1..129 becomes 0, so chosen_ holds either none or a valid program. The lists
// are not touched.
void TInstrumentForm::SetPickMode(int program)
{
    chosen_ = program >= 1 && program <= SilenceProgram ? program : 0;
    edInstrument_->setText(chosen_ == 0 ? QString(NoInstrument) : QString::fromStdString(InstrumentCaption(chosen_)));
}

std::string TInstrumentForm::GetInstrumentName() const
{
    return edInstrument_->text().toStdString();
}

// Matches only a family's first program: 73 finds the Pipe list, while 74, which is inside it,
// gives nullptr.
QListWidget* TInstrumentForm::familyList(int firstProgram) const
{
    for (QListWidget* list : families_)
        if (list->property("tag").toInt() == FirstInstrumentText + firstProgram - 1)
            return list;
    return nullptr;
}

std::vector<std::string> TInstrumentForm::FavouriteNames() const
{
    std::vector<std::string> names;
    for (int i = 0; i < favourites_->count(); ++i)
        names.push_back(favourites_->item(i)->text().toStdString());
    return names;
}

// Rebuilds the list from scratch, which deletes the old items; it must not run while one of them
// is still in use. A selected row out of range, such as -1, highlights nothing.
void TInstrumentForm::ShowFavourites(const std::vector<std::string>& names, int selected)
{
    favourites_->clear();
    for (const std::string& name : names)
        favourites_->addItem(QString::fromStdString(name));
    if (selected >= 0 && selected < favourites_->count())
        favourites_->setCurrentRow(selected);
}

// Each family has its own list widget, so the highlight in the others has to be removed by hand
// for a single pick to stand out. Passing nullptr clears them all.
void TInstrumentForm::ClearFamilySelections(const QListWidget* except)
{
    for (QListWidget* list : families_)
        if (list != except) {
            list->clearSelection();
            list->setCurrentRow(-1);
        }
}

// Replaces whatever the favourites list holds with the stored table. Unused slots are 0 and are
// skipped by the range check.
void TInstrumentForm::Activate()
{
    std::vector<std::string> names;
    // Entries a hand-edited settings file may hold beyond the programs are
    // no instruments and are left out.
    for (std::uint8_t program : settings_.FavouriteInstruments)
        if (program >= 1 && program <= SilenceProgram)
            names.push_back(InstrumentCaption(program));
    ShowFavourites(names, -1);
}

void TInstrumentForm::PickFromFamily(QListWidget* list, int row)
{
    // The method can also be called directly, without a click, so list and row are checked first.
    if (!list || row < 0 || row >= list->count())
        return;
    list->setCurrentRow(row);
    // Row 1 of the Pipe list, whose tag is 6072, gives 6072 - 6000 + 1 + 1 = 74.
    chosen_ = list->property("tag").toInt() - FirstInstrumentText + row + 1;
    const std::string name = InstrumentCaption(chosen_);
    edInstrument_->setText(QString::fromStdString(name));
    std::vector<std::string> names = FavouriteNames();
    PutFavouriteFirst(names, name);
    ShowFavourites(names, 0);
    ClearFamilySelections(list);
}

void TInstrumentForm::PickFavourite(int row)
{
    if (row < 0 || row >= favourites_->count())
        return;
    // The item itself moves: the list may be in the middle of reporting
    // the click on it.
    QListWidgetItem* item = favourites_->takeItem(row);
    favourites_->insertItem(0, item);
    favourites_->setCurrentRow(0);
    const std::string name = item->text().toStdString();
    edInstrument_->setText(QString::fromStdString(name));
    ClearFamilySelections(nullptr);
    // A favourite carries only its name, so the program number has to be searched for.
    chosen_ = ProgramOfInstrument(name);
}

void TInstrumentForm::ChooseNone()
{
    chosen_ = 0;
    edInstrument_->setText(NoInstrument);
}

// With nothing chosen, any answer but Yes returns early: the dialog stays open and done is not
// reached. Otherwise the base class goes on to call done, which stores the favourites.
void TInstrumentForm::accept()
{
    if (chosen_ == 0
        && AskQuestion("General Midi Instruments", "No instrument chosen, OK?", QuestionButtons::YesNo, mrNo)
               != mrYes)
        return;
    QDialog::accept();
}

// OK, Abort and closing the window all end here, so picks are remembered even when the choice
// itself is dropped. The table is zeroed first so that slots beyond the current names read as
// unused. When the dialog is driven without being shown, call Activate beforehand; otherwise the
// list starts empty and the stored favourites are overwritten.
void TInstrumentForm::done(int result)
{
    settings_.FavouriteInstruments.fill(0);
    const std::vector<std::string> names = FavouriteNames();
    for (std::size_t i = 0; i < names.size() && i < settings_.FavouriteInstruments.size(); ++i)
        settings_.FavouriteInstruments[i] = std::uint8_t(ProgramOfInstrument(names[i]));
    QDialog::done(result);
}

void TInstrumentForm::showEvent(QShowEvent* event)
{
    Activate();
    QDialog::showEvent(event);
}

// Gives the label the effect of the None button, as a QLabel reports no clicks of its own.
bool TInstrumentForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == label1_ && event->type() == QEvent::MouseButtonRelease)
        ChooseNone();
    return QDialog::eventFilter(watched, event);
}

// The caller's program is written only after OK, but the favourites in settings are updated on
// either outcome, because exec ends through done.
bool PickInstrument(QWidget* parent, FrameSettings& settings, int& program)
{
    TInstrumentForm form(settings, parent);
    form.SetPickMode(program);
    if (form.exec() != QDialog::Accepted)
        return false;
    program = form.ChosenProgram();
    return true;
}
