/*
 * Displays the figures of one score on five tabs and lets the user redefine its fonts. The
 * constructor lays out labels under object names, and the Fill methods look them up by those names
 * to write the text, so the two sides must agree. Each showing runs FormActivate(), which counts
 * the font usage before filling the tabs that read it. On the Fonts tab, a click selects a line,
 * and the Change button turns that line into a slot of the font table, runs the font dialog and
 * applies the result to the score. SetPrinter() has to come before the showing that should present
 * printer figures.
 */
#include "dialogs/score_information_dialog.h"

#include "dialogs/change_font_dialog.h"
#include "model/cp1252.h"
#include "model/frame.h"
#include "model/messages.h"
#include "model/number_utils.h"
#include "model/score.h"
#include "model/services.h"
#include "model/utilities.h"
#include "platform/system_info.h"
#include "render/gui/page_image.h"
#include "widgets/dialog_buttons.h"
#include "widgets/dialog_look.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QVBoxLayout>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {
namespace score_information_detail {

const char* const OnStaveText = "on stave ";                 // 802
const char* const OnPageText = "on page ";                   // 803
const char* const BytesText = "bytes";                       // 806
const char* const OnDriveText = "on drive ";                 // 807
const char* const NoDiskText = "No disk in drive";           // 808
const char* const ChooseFontLineText =
    "Click on one of the fonts listed and then press this box to change that font definition.";   // 1013
constexpr int TotalWidth = 7;
constexpr int MaximumWidth = 3;
constexpr double MmPerInch = 25.4;

// Reads the string as UTF-8. Text held in Cp1252 has to be converted first, as FillFonts() does.
QString Text(const std::string& text) { return QString::fromStdString(text); }

QString Figure(int width, std::int64_t value) { return Text(Int64ToCommaStr(width, value)); }

QLabel* Caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    return label;
}

} // namespace score_information_detail
} // namespace

// The score and the session are held by reference, so both must outlive the window. The default
// runner executes the font dialog modally until SetChangeFontRunner() replaces it.
TInfoForm::TInfoForm(Score& score, EditSession& session, int measureUnits, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint), score_(score), session_(session),
      measureUnits_(measureUnits),
      changeFont_([](TChangefont& dialog) { return dialog.exec(); })
{
    using namespace score_information_detail;
    setObjectName("TInfoForm");
    setWindowTitle("Scorvane 6 Information");
    pages_ = new QTabWidget(this);
    pages_->setObjectName("PageControl1");

    // Document
    auto* document = new QWidget(pages_);
    document->setObjectName("tsDocument");
    // A plain child widget does not paint its own background unless this is set, so the white
    // palette below would have no effect without it.
    document->setAutoFillBackground(true);
    QPalette white = document->palette();
    white.setColor(QPalette::Window, Qt::white);
    document->setPalette(white);
    auto* grid = new QGridLayout(document);
    int row = 0;
    // Puts a caption in column 0 and its new value label in column 1, but leaves row as it is, so
    // that more cells can join the same row. Whoever adds the last cell has to advance row; where
    // nothing follows, a bare ++row does it.
    auto captionRow = [&](const char* caption, const char* value) {
        grid->addWidget(Caption(caption, document), row, 0);
        grid->addWidget(Value(value, document), row, 1);
    };
    captionRow("Filename:", "labfilename");
    // captionRow has just put this label in a single cell. Adding it again moves it rather than
    // copying it, and it now spans four columns, which leaves room for a long path.
    grid->addWidget(label("labfilename"), row++, 1, 1, 4);
    grid->addWidget(Value("labdatestamp", document), row++, 1, 1, 4);
    grid->addWidget(Value("LabUserNum", document), row, 1);
    grid->addWidget(Value("LabFileVer", document), row++, 2, 1, 3);
    grid->addWidget(Value("labProgver", document), row++, 1, 1, 4);
    grid->addWidget(Caption("MAXIMA", document), row++, 3);
    captionRow("Staves:", "labNstaves");
    grid->addWidget(Value("labmaxstaves", document), row, 2);
    grid->addWidget(Caption("per system", document), row++, 3);
    grid->addWidget(Value("labmaxstavesonpage", document), row, 2);
    grid->addWidget(Value("labstaveonpage", document), row++, 3);
    captionRow("Systems:", "labNsystems");
    grid->addWidget(Value("Labmaxsystems", document), row, 2);
    grid->addWidget(Value("labmaxsysonpage", document), row++, 3);
    captionRow("Pages:", "labNPages");
    ++row;
    captionRow("Objects on header & footer", "labheadfoot");
    ++row;
    captionRow("Total objects:", "labNobjects");
    grid->addWidget(Value("Labmaxobjects", document), row, 2);
    grid->addWidget(Value("labonstave", document), row++, 3);
    captionRow("Fonts used:", "labNfonts");
    ++row;
    captionRow("File size when saved:", "labfilesize2");
    auto* estimate = Value("Label28", document);
    estimate->setText("Kb (est)");
    grid->addWidget(estimate, row++, 2);
    captionRow("Drive free space:", "labdiskfree");
    grid->addWidget(Value("LABondrive", document), row++, 2, 1, 2);
    // The empty row after the last one takes up the spare height, which keeps the filled rows
    // together at the top.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(3, 1);
    pages_->addTab(document, "&Document");

    // Fonts
    auto* fonts = new QWidget(pages_);
    fonts->setObjectName("tsFonts");
    memofont_ = new QPlainTextEdit(fonts);
    memofont_->setObjectName("memofont");
    memofont_->setReadOnly(true);
    memofont_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memofont_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memofont_->setPalette(white);
    // Both objects need the filter: mouse events of a scrolling text widget arrive at its
    // viewport, while key events arrive at the widget itself.
    memofont_->viewport()->installEventFilter(this);
    memofont_->installEventFilter(this);
    memofont_->setWhatsThis("The fonts the texts of the score use, with the number of texts in each.");
    auto* sbchange = new QPushButton("&Change", fonts);
    sbchange->setObjectName("sbchange");
    sbchange->setToolTip("Press to change the definition of one of the fonts");
    connect(sbchange, &QPushButton::clicked, this, &TInfoForm::sbchangeClick);
    auto* fontsLayout = new QVBoxLayout(fonts);
    fontsLayout->addWidget(memofont_);
    fontsLayout->addWidget(sbchange, 0, Qt::AlignLeft);
    pages_->addTab(fonts, "&Fonts");

    // Page size
    auto* size = new QWidget(pages_);
    size->setObjectName("tsPageSize");
    auto* sizeGrid = new QGridLayout(size);
    sizeGrid->addWidget(Caption("Inches", size), 0, 1);
    sizeGrid->addWidget(Caption("mm", size), 0, 2);
    // Each entry holds the caption, the name of the inches label and the name of the millimetres
    // label. A null third name leaves that cell out, as for the facing pages row, which shows Yes
    // or No instead of a length.
    const char* const sizeRows[][3] = {
        {"Page Width", "labPageWidth", "labPageWidthMm"},     {"Page Length", "labPageLength", "labPageLengthMm"},
        {"Top Margin", "labTopMargin", "labTopMarginMm"},     {"Bottom Margin", "labBottomMargin", "labBottomMarginMm"},
        {"Left Margin", "labLeftMargin", "labLeftMarginMm"},  {"Right Margin", "labRightMargin", "labRightMarginMm"},
        {"Stave Size", "labStaveSize", "labStaveSizeMm"},     {"Min stave size", "labMinStaveSize", "labMinStaveSizeMm"},
        {"Gutter Margin", "labGutter", "labGutterMm"},        {"Header Margin", "labHeaderMargin", "labHeaderMarginMm"},
        {"Footer Margin", "labFooterMargin", "labFooterMarginMm"}, {"Facing Pages?", "LabFacing", nullptr},
        {"Paper Width", "labPaperWidth", "labPaperWidthMm"},  {"Paper Length", "labPaperLength", "labPaperLengthMm"},
    };
    // Row 0 is taken by the unit headings.
    int sizeRow = 1;
    for (const auto& r : sizeRows) {
        sizeGrid->addWidget(Caption(r[0], size), sizeRow, 0);
        sizeGrid->addWidget(Value(r[1], size), sizeRow, 1);
        if (r[2])
            sizeGrid->addWidget(Value(r[2], size), sizeRow, 2);
        ++sizeRow;
    }
    sizeGrid->setRowStretch(sizeRow, 1);
    pages_->addTab(size, "&Page size");

    // Settings
    auto* settings = new QWidget(pages_);
    settings->setObjectName("tsSettings");
    auto* settingsGrid = new QGridLayout(settings);
    settingsGrid->addWidget(Caption("Spacing", settings), 0, 0);
    settingsGrid->addWidget(Value("labspacing", settings), 0, 1);
    settingsGrid->addWidget(Caption("Pulse", settings), 1, 0);
    settingsGrid->addWidget(Value("labpulse", settings), 1, 1);
    settingsGrid->setRowStretch(2, 1);
    settingsGrid->setColumnStretch(1, 1);
    pages_->addTab(settings, "&Settings");

    // Printer
    auto* printer = new QWidget(pages_);
    printer->setObjectName("tsPrinter");
    auto* printerLayout = new QVBoxLayout(printer);
    printerLayout->addWidget(Value("Labprintname", printer));
    auto* area = new QGroupBox("Printable area", printer);
    area->setObjectName("Panel2");
    auto* areaGrid = new QGridLayout(area);
    // The loop below sets the first two rows in bold by their index, so page height and page width
    // must stay at the top of this table.
    const char* const printerRows[][2] = {{"Page height", "LabPght"}, {"Page width", "LabPgWid"},
                                          {"Left offset", "LabLM"},   {"Top offset", "LabTM"},
                                          {"Bottom margin", "LABBM"}, {"Right margin", "LabRM"}};
    int printerRow = 0;
    for (const auto& r : printerRows) {
        areaGrid->addWidget(Caption(r[0], area), printerRow, 0);
        QLabel* value = Value(r[1], area);
        // The page's own size is the most the paper allows; the offsets and
        // unprintable margins the least the driver needs.
        QFont font = value->font();
        font.setBold(printerRow < 2);
        value->setFont(font);
        areaGrid->addWidget(value, printerRow++, 1);
    }
    printerLayout->addWidget(area);
    printerLayout->addWidget(Value("LabUnitsare", printer));
    printerLayout->addWidget(Value("labresolution", printer));
    for (const char* note : {"Bold dimensions are", "largest possible", "Other dimensions are", "smallest possible",
                             "This information is taken from what your printer driver reports about itself."})
        printerLayout->addWidget(Caption(note, printer));
    printerLayout->addStretch();
    pages_->addTab(printer, "P&rinter");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    const DialogButtonRow buttons =
        MakeDialogButtonRow(this, {.ok = {"OKBtn", "&OK"},
                                   .explain = {"bbwhat", "Explain", "Press this button twice for help"}});
    layout->addLayout(buttons.layout);
    buttons.ok->setFocus();
    ApplyDialogLook(this);
}

// Makes an empty label whose object name is the key by which label() finds it again. A name has to
// be unique within the window, because the lookup yields a single match.
QLabel* TInfoForm::Value(const char* name, QWidget* parent)
{
    auto* value = new QLabel(parent);
    value->setObjectName(name);
    return value;
}

// Searches all descendants, so the tab a label sits on does not matter. The name must match
// exactly, including its case, which varies here ("LabPght", "LABBM"). An unknown name gives null,
// and the Fill methods use the result directly.
QLabel* TInfoForm::label(const char* name) const
{
    return findChild<QLabel*>(name);
}

// Keeps the pointer without taking ownership, so the metrics must stay valid while the window uses
// them. The labels change only at the next FormActivate().
void TInfoForm::SetPrinter(Tpagedata* metrics, const std::string& name)
{
    metrics_ = metrics;
    printerName_ = name;
}

void TInfoForm::showEvent(QShowEvent* event)
{
    // Filling comes before the base handles the event, so the labels already hold their new text
    // when the window appears.
    FormActivate();
    QDialog::showEvent(event);
}

// Acts on the release because the memo moves its caret on the press; by then the caret is on the
// line that was clicked or reached by key. The event is only observed and still goes on to the
// memo.
bool TInfoForm::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == memofont_->viewport() && event->type() == QEvent::MouseButtonRelease) ||
        (watched == memofont_ && event->type() == QEvent::KeyRelease))
        memofontClick();
    return QDialog::eventFilter(watched, event);
}

void TInfoForm::FormActivate()
{
    // Reset at each filling, so FontsChanged() speaks only of changes made since then. A caller
    // has to read it before showing the window again.
    fontsChanged_ = false;
    // Has to come before the Fill calls: FillFonts() lists this usage and FillDocument() takes its
    // number of fonts from it.
    usage_ = CountFontUsage(score_);
    // What the texts use now stays known to the rest of the program.
    score_.FontsInUse = usage_.used;
    FillFonts(false);
    FillDocument();
    FillPageSize();
    FillSettings();
    FillPrinter();
}

// Builds the list from the usage last counted and the score as it now stands, one font to a text
// block. That is what lets sbchangeClick() find a font from the caret's block. The lines arrive in
// Cp1252 and are converted to UTF-8 for Qt; sbchangeClick() converts back before reading one. The
// flag is false when the window is filled and true after a redefinition.
void TInfoForm::FillFonts(bool plain)
{
    QStringList lines;
    for (const std::string& line : FontUsageLines(score_, usage_, plain))
        lines << QString::fromStdString(Cp1252ToUtf8(line));
    memofont_->setPlainText(lines.join('\n'));
}

void TInfoForm::FillDocument()
{
    using namespace score_information_detail;
    label("labfilename")->setText(Text(score_.ScoreFileName));
    const FileOriginTexts origin = FileOrigin(score_.ScoreSettings);
    label("LabUserNum")->setText(Text(origin.creator));
    label("labProgver")->setText(Text(origin.programVersion));
    label("LabFileVer")->setText(Text(origin.fileVersion));
    label("labdatestamp")->setText(Text(origin.dateStamp));

    const ScoreFigures f = CountScoreFigures(score_);
    // Used twice below, for the font count itself and as one of the three inputs of the file size
    // estimate.
    const int fonts = usage_.UsedCount();
    label("labNstaves")->setText(Figure(TotalWidth, f.staves));
    label("labNsystems")->setText(Figure(TotalWidth, f.systems));
    label("labNobjects")->setText(Figure(TotalWidth, f.totalObjects));
    label("Labmaxobjects")->setText(Figure(MaximumWidth, f.mostObjects));
    label("labonstave")->setText(Text(OnStaveText + std::to_string(f.mostObjectsStave)));
    label("labNfonts")->setText(Figure(TotalWidth, fonts));
    label("labNPages")->setText(Figure(TotalWidth, f.pages));
    label("labheadfoot")->setText(Figure(TotalWidth, f.headerFooterObjects));
    label("labfilesize2")->setText(Figure(TotalWidth, EstimatedFileKb(f.totalObjects, fonts, f.staves)));
    label("labmaxstaves")->setText(Figure(MaximumWidth, f.mostStavesPerSystem));
    label("labmaxstavesonpage")->setText(Figure(MaximumWidth, f.mostStavesOnPage));
    label("labstaveonpage")->setText(Text(OnPageText + std::to_string(f.mostStavesPage)));
    label("Labmaxsystems")->setText(Figure(MaximumWidth, f.mostSystemsOnPage));
    label("labmaxsysonpage")->setText(Text(OnPageText + std::to_string(f.mostSystemsPage)));

    // The error_code overloads do not throw. If the free space cannot be read, ec is set, the
    // media test is skipped and the "No disk in drive" text appears.
    std::error_code ec;
    const std::string folder = fs::current_path(ec).string();
    const fs::space_info space = fs::space(folder, ec);
    if (!ec && platform::DriveHasMedia(folder)) {
        // available is the space an ordinary process may use, which can be less than all the free
        // space. For a folder mounted at "/", the label beside it reads "bytes on drive /".
        label("labdiskfree")->setText(Figure(1, std::int64_t(space.available)));
        label("LABondrive")->setText(Text(std::string(BytesText) + " " + OnDriveText + platform::MountPointOf(folder)));
    } else {
        label("labdiskfree")->setText(NoDiskText);
        label("LABondrive")->clear();
    }
}

void TInfoForm::FillPageSize()
{
    using namespace score_information_detail;
    // Takes a length in inches and writes it in both units. A width of 8.268 shows as "8.268" and,
    // times 25.4, as "210.0". The stave sizes pass a format with two decimals because they are
    // small: 0.25 inches shows as " 6.35" and not as "  6.3" or "  6.4".
    auto show = [this](const char* inches, const char* mm, double value, const char* mmFormat) {
        label(inches)->setText(Text(StringPrintf("%5.3f", value)));
        label(mm)->setText(Text(StringPrintf(mmFormat, value * MmPerInch)));
    };
    show("labStaveSize", "labStaveSizeMm", score_.StaveSize, "%5.2f");
    show("labMinStaveSize", "labMinStaveSizeMm", MinStaveSize, "%5.2f");
    const TPageRecord& page = score_.PageLayout;
    show("labPageWidth", "labPageWidthMm", page.width, "%5.1f");
    show("labPageLength", "labPageLengthMm", page.height, "%5.1f");
    show("labTopMargin", "labTopMarginMm", page.topMargin, "%5.1f");
    show("labBottomMargin", "labBottomMarginMm", page.bottomMargin, "%5.1f");
    show("labLeftMargin", "labLeftMarginMm", page.leftMargin, "%5.1f");
    show("labRightMargin", "labRightMarginMm", page.rightMargin, "%5.1f");
    show("labGutter", "labGutterMm", page.gutter, "%5.1f");
    show("labHeaderMargin", "labHeaderMarginMm", page.headerMargin, "%5.1f");
    show("labFooterMargin", "labFooterMarginMm", page.footerMargin, "%5.1f");
    label("LabFacing")->setText(page.facing ? "Yes" : "No");
    // The paper size comes from the printer, not from the score. The first argument of Measure
    // picks width (0) or length (1); the second picks the unit, 1 for inches and 0 for
    // millimetres. Without metrics the cells are cleared, so figures from an earlier showing do
    // not remain.
    if (metrics_) {
        label("labPaperWidth")->setText(Text(StringPrintf("%5.3f", metrics_->Measure(0, 1))));
        label("labPaperWidthMm")->setText(Text(StringPrintf("%5.1f", metrics_->Measure(0, 0))));
        label("labPaperLength")->setText(Text(StringPrintf("%5.3f", metrics_->Measure(1, 1))));
        label("labPaperLengthMm")->setText(Text(StringPrintf("%5.1f", metrics_->Measure(1, 0))));
    } else {
        for (const char* name : {"labPaperWidth", "labPaperWidthMm", "labPaperLength", "labPaperLengthMm"})
            label(name)->clear();
    }
}

void TInfoForm::FillSettings()
{
    using namespace score_information_detail;
    label("labspacing")->setText(Text(SpacingName(score_.ScoreSettings.spacing)));
    // The name of the pulse also depends on the terminology option, which is read from the
    // session's window at each filling.
    label("labpulse")->setText(Text(PulseName(score_.ScoreSettings.pulse, session_.Window().Options().Terminology)));
}

void TInfoForm::FillPrinter()
{
    using namespace score_information_detail;
    const char* const figures[] = {"LabPght", "LabPgWid", "LabLM", "LabTM", "LABBM", "LabRM"};
    // Both the metrics and a name are needed. If either is missing, every figure is cleared, so
    // nothing from a printer shown earlier stays beside the "No printer defined" text.
    if (!metrics_ || printerName_.empty()) {
        for (const char* name : figures)
            label(name)->clear();
        label("LabUnitsare")->clear();
        label("labresolution")->clear();
        label("Labprintname")->setText("No printer defined");
        return;
    }
    metrics_->Refresh();
    // The two codes run opposite ways: measureUnits_ uses 0 for inches, while Measure expects 1
    // for them. The flag keeps them apart, and the loop turns it back into Measure's code.
    const bool inches = measureUnits_ == 0;
    // Height, width, left, top, bottom, right as Measure numbers them.
    const int kinds[] = {1, 0, 3, 2, 5, 4};
    // figures and kinds are read in step, so their orders must match. At k = 2, for example,
    // "LabLM" gets Measure kind 3. A left offset of a quarter inch shows as 0.250" in inches and
    // as " 6.35" in millimetres.
    for (int k = 0; k < 6; ++k) {
        const double value = metrics_->Measure(kinds[k], inches ? 1 : 0);
        label(figures[k])->setText(Text(inches ? StringPrintf("%5.3f\"", value) : StringPrintf("%5.2f", value)));
    }
    label("LabUnitsare")->setText(inches ? "Units are inches" : "Units are mm");
    int x = 0;
    int y = 0;
    metrics_->GetResolution(x, y);
    label("labresolution")->setText(QString::number(x) + " x " + QString::number(y));
    label("Labprintname")->setText(Text(printerName_));
}

void TInfoForm::memofontClick()
{
    QTextCursor cursor = memofont_->textCursor();
    const QTextBlock block = cursor.block();
    cursor.setPosition(block.position());
    // A block's length includes its closing separator, hence the -1. A line of 5 characters has
    // length 6, so the selection runs from its start to 5 places on; an empty line selects
    // nothing. The caret ends up in the same block, so calling this again selects the same line.
    cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
    memofont_->setTextCursor(cursor);
}

void TInfoForm::sbchangeClick()
{
    using namespace score_information_detail;
    // Selects the line first, so the user sees which font is about to change even when the caret
    // was never moved.
    memofontClick();
    const std::string line = Utf8ToCp1252(memofont_->textCursor().block().text().toStdString());
    // A negative slot means that the line does not name a font. The user is then told how to
    // choose one, and the table below is not indexed.
    const int slot = FontNumberOfLine(line);
    if (slot < 0) {
        ShowPlainMessage(ChooseFontLineText);
        return;
    }
    TChangefont dialog(this);
    dialog.SetFont(slot, score_.FontTable[std::size_t(slot)]);
    // The order matters: a cancelled dialog stops the test before RedefineScoreFont() can touch
    // the score. Only when both succeed is the list rebuilt, which puts the caret back on the
    // first line, and the change recorded for the caller.
    if (changeFont_(dialog) == QDialog::Accepted && RedefineScoreFont(score_, session_, slot, dialog.WorkingFont())) {
        FillFonts(true);
        fontsChanged_ = true;
    }
}
