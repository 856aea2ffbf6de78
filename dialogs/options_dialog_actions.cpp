// What the options dialog's pages do beyond holding values: the printer
// figures, the folders, the system information, the colour illustration and
// the dialog colour schemes.

#include "dialogs/options_dialog.h"
#include "dialogs/folders_page.h"
#include "dialogs/instrument_picker.h"

#include "dialogs/page_layout_dialog.h"
#include "dialogs/page_setup_dialog.h"
#include "dialogs/score_information_dialog.h"
#include "dialogs/score_options_frame.h"
#include "dialogs/text_attributes_dialog.h"
#include "files/score_writer.h"
#include "layout/page_setup.h"
#include "model/font_text.h"
#include "model/frame.h"
#include "model/messages.h"
#include "model/number_utils.h"
#include "model/tempo.h"
#include "platform/files.h"
#include "platform/memory_status.h"
#include "platform/paths.h"
#include "platform/sounds.h"
#include "platform/system_info.h"
#include "render/gui/draw_glyph.h"
#include "render/gui/feedback.h"
#include "render/gui/printer_metrics.h"
#include "widgets/dialog_look.h"
#include "widgets/program_values.h"
#include "widgets/radio_group.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStorageInfo>
#include <QVBoxLayout>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {
namespace options_actions_detail {

const char* const FolderTreeNote =
    "Note that changes made to the directory tree in this screen happen immediately you press 'Use' and do "
    "not wait for you to press OK below.\n\nLikewise Abort does not undo any changes you have made.";   // 1052

// The day comes from tm_mday and only the month and year from strftime, so the day has no leading
// zero: the fifth of March reads as 5 Mar and the year. A time that cannot be read gives an empty
// string.
std::string FileDate(const fs::path& file)
{
    std::error_code ec;
    const auto written = fs::last_write_time(file, ec);
    if (ec)
        return {};
    const std::time_t time = std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(written));
    std::tm local{};
    localtime_r(&time, &local);
    char text[32];
    std::strftime(text, sizeof text, "%b %Y", &local);
    return std::to_string(local.tm_mday) + " " + text;
}

// Turns a pixel depth into a colour count, two to the power of the bits up to 16. Both 24 and 32
// bits read as 16 million, since the extra eight bits add no colours. ShowScreenInfo passes 0 when
// there is no screen, which ends in Unknown.
QString ColourDepthText(int bits)
{
    switch (bits) {
    case 1: return "2";
    case 2: return "4";
    case 4: return "16";
    case 8: return "256";
    case 16: return "65,536";
    case 24: return "16 million (24 bit)";
    case 32: return "16 million (32 bit)";
    default: return "Unknown";
    }
}

// The fonts of the illustration's texts, drawn without smoothing so that
// every inked pixel has the colour a click picks.
QFont IllustrationFont(const char* family, int points, bool bold, bool italic)
{
    QFont font(family);
    font.setPointSize(points);
    font.setBold(bold);
    font.setItalic(italic);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

} // namespace options_actions_detail
} // namespace

// ---------------------------------------------------------------------------
// Desktop and music pages

void TOptionForm2::StartupPageLayoutClick()
{
    // Page, size and units are edited as copies, so a cancelled dialog leaves the settings alone.
    // A set services_.pageLayout stands in for the dialog, works on the same copies and returns
    // whether they were accepted.
    TPageRecord page = settings_.DefaultPageRecord;
    double size = settings_.DefaultStaveSize;
    int units = settings_.MeasureUnits;
    bool chosen = false;
    if (services_.pageLayout) {
        chosen = services_.pageLayout("Default page layout", false, page, size, units);
    } else {
        TPageLayout2 dialog(*score_, this);
        dialog.setWindowTitle("Default page layout");
        dialog.SetScoreLoaded(false);
        dialog.SetStaveSize(settings_.DefaultStaveSize);
        dialog.SetPageRecord(settings_.DefaultPageRecord);
        dialog.SetUnits(settings_.MeasureUnits);
        chosen = dialog.exec() == QDialog::Accepted;
        page = dialog.PageRecord();
        size = dialog.StaveSize();
    }
    if (!chosen)
        return;
    DialogDefaultStaveSize = size;
    settings_.DefaultPageRecord = page;
}

// Lays out the loaded score's page. The answer is held in ScorePageRecord and ScoreStaveSize and
// flagged as changed; score_ itself is not written here.
void TOptionForm2::ScorePageLayoutClick()
{
    const std::string caption = "Layout setup  for " + fs::path(ScoreFileName).filename().string();
    TPageRecord page = score_->PageLayout;
    double size = score_->StaveSize;
    int units = settings_.MeasureUnits;
    bool chosen = false;
    if (services_.pageLayout) {
        chosen = services_.pageLayout(caption, true, page, size, units);
    } else {
        TPageLayout2 dialog(*score_, this);
        dialog.setWindowTitle(QString::fromStdString(caption));
        dialog.SetScoreLoaded(true);
        // The unit is set before the values because the setters write the boxes in the unit then
        // in force, and SetUnits does not rewrite them.
        dialog.SetUnits(settings_.MeasureUnits);
        dialog.SetPageRecord(score_->PageLayout);
        dialog.SetStaveSize(score_->StaveSize);
        chosen = dialog.exec() == QDialog::Accepted;
        page = dialog.PageRecord();
        size = dialog.StaveSize();
        units = dialog.GetUnits();
    }
    if (!chosen)
        return;
    ScorePageRecord = page;
    ScoreStaveSize = size;
    if (units == 0)
        SetInches(true);
    OptionsChanged = true;
    PageLayoutChanged = true;
}

void TOptionForm2::ChangeSoundClick()
{
    // An empty optional means cancelled, which keeps program 0 usable as a real choice.
    std::optional<int> chosen;
    if (services_.chooseInstrument) {
        chosen = services_.chooseInstrument(settings_.SoundSetting);
    } else {
        int program = settings_.SoundSetting;
        if (PickInstrument(this, settings_, program))
            chosen = program;
    }
    if (!chosen)
        return;
    settings_.SoundSetting = *chosen;
    ShowDefaultSound();
}

void TOptionForm2::ShowDefaultSound()
{
    edDefaultSound_->setText(QString::fromStdString(InstrumentCaption(settings_.SoundSetting)));
}

void TOptionForm2::ShowBarNumberFont()
{
    edbarnumberfont_->setText(QString::fromStdString(FontDescription(settings_.BarNumberFont, true)).replace('\r', ' '));
}

void TOptionForm2::BarNumberFontClick()
{
    std::optional<TFont> chosen;
    if (services_.chooseFont) {
        chosen = services_.chooseFont(settings_.BarNumberFont);
    } else {
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, ToDialogFont(settings_.BarNumberFont), this);
        if (ok)
            chosen = FromDialogFont(font);
    }
    if (chosen)
        settings_.BarNumberFont = *chosen;
    ShowBarNumberFont();
}

// ---------------------------------------------------------------------------
// Folders page

void TOptionForm2::BuildFoldersPage(QWidget* page)
{
    using namespace options_actions_detail;
    foldersPage_ = new TFoldersPage(settings_, page);
    auto* note = new QLabel(FolderTreeNote, page);
    note->setObjectName("Label5");
    note->setWordWrap(true);
    QFont italic = note->font();
    italic.setItalic(true);
    note->setFont(italic);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(foldersPage_, 1);
    layout->addWidget(note);
}

// ---------------------------------------------------------------------------
// Printer page

void TOptionForm2::PrinterChosen()
{
    // The list is read again on each call, so printers added or removed since then show up. The
    // choice is carried over by name, as a printer's index can shift between readings.
    if (printers_) {
        const QString chosen = cbPrinter_->currentText();
        // Clearing and refilling the box changes its current index several times; the blocker
        // keeps those steps from being reported as choices.
        const QSignalBlocker quiet(cbPrinter_);
        cbPrinter_->clear();
        cbPrinter_->addItems(printers_->PrinterNames());
        // With no text yet the current printer is taken. A name no longer in the list gives index
        // -1: no printer is selected, and ShowPrinterMetrics then clears the figures.
        const int index = cbPrinter_->findText(chosen.isEmpty() ? printers_->CurrentPrinter() : chosen);
        cbPrinter_->setCurrentIndex(index);
        if (index >= 0)
            printers_->SelectPrinter(cbPrinter_->currentText());
    }
    ShowPrinterMetrics();
}

void TOptionForm2::ShowPrinterMetrics()
{
    const bool none = !metrics_ || cbPrinter_->currentIndex() < 0;
    if (none) {
        for (QLabel* figure : printerFigures_)
            figure->clear();
        labunitsare_->clear();
        labresolution_->clear();
        return;
    }
    metrics_->Refresh();
    const bool inches = GetInches();
    const int unit = inches ? 1 : 0;
    // Height, width, left, top, bottom, right as Measure numbers them.
    constexpr std::array<int, 6> kinds = {1, 0, 3, 2, 5, 4};
    // One index serves both arrays, so printerFigures_ must be filled in the order of kinds: label
    // 0 shows Measure(1, unit) and label 1 shows Measure(0, unit).
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        char text[32];
        const double value = metrics_->Measure(kinds[i], unit);
        // Inches get three decimals and an inch mark, millimetres two decimals: 8.5 shows as 8.500
        // and 210 as 210.00.
        if (inches)
            std::snprintf(text, sizeof text, "%5.3f\"", value);
        else
            std::snprintf(text, sizeof text, "%5.2f", value);
        printerFigures_[i]->setText(text);
    }
    labunitsare_->setText(inches ? "Units are inches" : "Units are mm");
    int x = 0;
    int y = 0;
    metrics_->GetResolution(x, y);
    labresolution_->setText(QString::number(x) + " x " + QString::number(y));
}

void TOptionForm2::ShowScoreInformation(int tab)
{
    // Opens the score information on the given tab. The printer named in the settings comes first;
    // the current one stands in only when that name is empty and a printer is installed. Otherwise
    // the name stays empty.
    TInfoForm info(*score_, *session_, settings_.MeasureUnits, this);
    std::string printer = settings_.ChosenPrinter;
    if (printer.empty() && printers_ && printers_->PrinterInstalled())
        printer = printers_->CurrentPrinter().toStdString();
    info.SetPrinter(metrics_, printer);
    info.pages()->setCurrentIndex(tab);
    if (informationRunner_)
        informationRunner_(info);
    else
        info.exec();
}

void TOptionForm2::PrinterSetupClick()
{
    if (metrics_)
        metrics_->SetLandscape(ScorePageRecord.landscape ? 1 : 0);
    TPageRecord page = ScorePageRecord;
    bool inches = GetInches();
    bool chosen = false;
    if (services_.printerSetup) {
        chosen = services_.printerSetup(page, inches);
    } else {
        TPaperdialog dialog(settings_.MeasureUnits, this);
        dialog.SetPageRecord(page);
        if (metrics_)
            dialog.SetPrinterMetrics(metrics_);
        dialog.putinches(inches);
        chosen = dialog.exec() == QDialog::Accepted;
        page = dialog.PageRecord();
        inches = dialog.getinches();
    }
    if (chosen) {
        // A changed page reaches the score as the Score page's layout does.
        if (PageRecordChanged(page, ScorePageRecord)) {
            ScorePageRecord = page;
            // The stave size travels with the page record, so if none is held so far the score's
            // own is filled in beside it; a size chosen earlier through the page layout is kept.
            if (ScoreStaveSize <= 0)
                ScoreStaveSize = score_->StaveSize;
            PageLayoutChanged = true;
            OptionsChanged = true;
        }
        // The unit is taken over even when the page is unchanged, and before the figures are
        // shown, since ShowPrinterMetrics asks GetInches.
        SetInches(inches);
    }
    // Needed after a cancel too, because the orientation set at the start may have changed what
    // the metrics report.
    ShowPrinterMetrics();
}

// ---------------------------------------------------------------------------
// System page

void TOptionForm2::ShowProgramInfo()
{
    const platform::MemoryStatus memory = platform::MemoryStatusInfo();
    // Whole megabytes, rounded down: 1,572,864 bytes give 1.
    auto megabytes = [](std::uint64_t bytes) { return Int64ToCommaStr(0, std::int64_t(bytes / 1048576)); };
    memoWinInfo_->setPlainText(QString::fromStdString(
        OSVersionText() + "\n\nUsing " + megabytes(memory.totalPhysical) + "Mb memory + " +
        megabytes(memory.totalPageFile) + "Mb page file.\nAvailable " + megabytes(memory.availablePhysical) +
        "Mb physical."));

    std::string text = "Name: Scorvane 6\nVersion: " + settings_.VersionText + "\nCompiled on 16 Apr 2007\n";
    text += settings_.FileVersionText.empty() ? "No product information available." : "Internal version : " + settings_.FileVersionText;
    const fs::path folder = platform::ProgramFolder();
    std::error_code ec;
    if (fs::exists(folder / "VARNIX" / "VARNIX.EXE", ec))
        text += "\nVarnix: product information not available.";
    else
        text += "\nVarnix files not found.";
    const fs::path learned = folder / "VARNIX" / "LEARNED" / "MUSIC";
    if (fs::exists(learned, ec))
        text += "\nVarnix Learned file dated " + options_actions_detail::FileDate(learned);
    memoProgInfo_->setPlainText(QString::fromStdString(text));
}

void TOptionForm2::ShowScreenInfo()
{
    // The primary screen can be null. The resolution line is then left out, the depth reads as
    // Unknown, and 0 dots per inch reads as a customised font size.
    QScreen* screen = QGuiApplication::primaryScreen();
    QStringList lines;
    if (screen) {
        const QSize size = screen->size();
        lines << "Resolution: " + QString::fromStdString(Int64ToCommaStr(0, size.width())) + "x" +
                     QString::fromStdString(Int64ToCommaStr(0, size.height()));
    }
    const int monitors = int(QGuiApplication::screens().size());
    lines << (monitors <= 1 ? QString("Single monitor.") : QString::number(monitors) + " monitor system.");
    lines << options_actions_detail::ColourDepthText(screen ? screen->depth() : 0) +
                 (settings_.Terminology == 1 ? " colors." : " colours.");
    // Rounding comes first because the test below is for exact figures: 95.9 becomes 96 and reads
    // as small fonts, while 110 matches neither 96 nor 120 and reads as customised.
    const int dpi = screen ? int(std::lround(screen->logicalDotsPerInch())) : 0;
    lines << (dpi == 96 ? "Using Small (normal) Fonts" : dpi == 120 ? "Using 'Large Fonts'" : "Using customised font size");
    lines << "";
    lines << (platform::SoundDevicePresent() ? "A sound card is installed." : "No sound card is installed.");
    memoScreenInfo_->setPlainText(lines.join('\n'));
}

// ---------------------------------------------------------------------------
// Colours page

int TOptionForm2::SelectedColourType() const { return std::max(0, lbcolourtype_->currentRow()); }

void TOptionForm2::SelectColourType(int type)
{
    lbcolourtype_->setCurrentRow(type);
    ShowColourSwatch();
}

// With no row selected the list gives -1, which SelectedColourType raises to 0, so the index into
// WorkColours stays valid and the swatch shows the first type.
void TOptionForm2::ShowColourSwatch()
{
    QPixmap swatch(imcolour_->size());
    swatch.fill(ToQColor(WorkColours[std::size_t(SelectedColourType())]));
    imcolour_->setPixmap(swatch);
}

void TOptionForm2::ChangeColour()
{
    const int type = SelectedColourType();
    const Colour start = WorkColours[std::size_t(type)];
    std::optional<Colour> chosen;
    if (services_.chooseColour) {
        chosen = services_.chooseColour(start);
    } else {
        const QColor colour = QColorDialog::getColor(ToQColor(start), this);
        if (colour.isValid())
            chosen = FromQColor(colour);
    }
    if (!chosen)
        return;
    WorkColours[std::size_t(type)] = *chosen;
    // A click on the illustration is matched against WorkColours by exact pixel colour, so the
    // picture has to be redrawn when an entry changes.
    DrawColourIllustration();
    ShowColourSwatch();
}

// Paints a short sample of music and texts into illustration_ and shows it on the page.
// PickIllustrationColour reads the same image, so an item drawn in the exact colour of its type is
// also the means of selecting that type.
void TOptionForm2::DrawColourIllustration()
{
    using namespace options_actions_detail;
    QImage& image = illustration_;
    const int width = image.width();
    const int height = image.height();
    image.fill(ToQColor(WorkColours[ctPaper]));
    const int top = (height - 32) / 2;
    {
        QPainter painter(&image);
        painter.setPen(ToQColor(settings_.InkColour));
        for (int line = 0; line < 5; ++line)
            painter.drawLine(10, top + 8 * line, width - 10, top + 8 * line);
        painter.fillRect(220, top, 2, 33, ToQColor(settings_.InkColour));
        painter.fillRect(width - 10, top, 2, 33, ToQColor(settings_.InkColour));
    }
    const int middle = top + 16;
    DrawBitmapSymbolByName(image, "bmgclef", 24, false, false, settings_.InkColour, middle + 8);
    DrawBitmapSymbolByName(image, "bmnatural", 56, false, false, WorkColours[ctInvisible], middle);
    DrawBitmapSymbolByName(image, "bm4U", 80, false, false, settings_.InkColour, middle + 4);
    DrawBitmapSymbolByName(image, "bm4U", 110, false, false, WorkColours[ctPutative], middle);
    DrawBitmapSymbolByName(image, "bmholdup", 140, false, false, WorkColours[ctEdit], top - 10);
    {
        QPainter painter(&image);
        const QColor ink = ToQColor(settings_.InkColour);
        // Three symbols 18 pixels apart, each 4 higher than the last: x is 160, 178 and 196, and y
        // runs from middle + 4 to middle - 4.
        for (int n = 0; n < 3; ++n) {
            const int x = 160 + 18 * n;
            const int y = middle + 4 - 4 * n;
            DrawBitmapSymbolByName(image, "bm4_", x, false, false, WorkColours[ctModnote], y);
            painter.fillRect(x + 4, top - 14, 1, y - top + 14, ink);
        }
        // The beam covers x 164 to 200, the first and last stems, and its four rows overlap the
        // top two rows of the stems so that no gap shows.
        painter.fillRect(164, top - 16, 37, 4, ink);
    }
    DrawBitmapSymbolByName(image, "bmi3", 182, false, false, settings_.InkColour, top - 24);
    DrawCursorStyleSample(image, 250, middle, WorkColours[ctCursor], GetCursorThickness(), GetCursorType());
    DrawCentredQuestionMark(image, 222, top, width - 10, top + 32, WorkColours[ctWarning], 56, settings_);

    QPainter painter(&image);
    auto text = [&painter](int x, int y, const QFont& font, Colour colour, const QString& words) {
        painter.setFont(font);
        painter.setPen(ToQColor(colour));
        painter.drawText(x, y, words);
    };
    text(10, 16, IllustrationFont("Times New Roman", 12, true, true), WorkColours[ctEdit], "Editing");
    text(330, 130, IllustrationFont("Times New Roman", 20, true, false), WorkColours[ctUniversal], "Global");
    text(200, 16, IllustrationFont("Times New Roman", 12, false, false), WorkColours[ctImmobile], "Immobile text  ");
    text(340, 16, IllustrationFont("Arial", 10, true, false), WorkColours[ctTranspose], "Am7");
    text(10, height - 24, IllustrationFont("Times New Roman", 10, false, false), WorkColours[ctSelecting],
         "Multi-Selected item");
    text(150, height - 24, IllustrationFont("Arial", 12, true, false), WorkColours[ctReplicate], "Replicatable item");
    text(150, height - 6, IllustrationFont("Arial", 12, true, false),
         AverageColour({WorkColours[ctReplicate], WorkColours[ctUniversal]}), "Replicatable + Global");
    painter.end();
    if (imcolours_)
        imcolours_->setPixmap(QPixmap::fromImage(image));
}

// x and y are used directly as image pixels, which holds as long as the picture lies unscaled at
// the label's top left corner. Returns a colour type, or a negative number to leave the selection
// alone.
int TOptionForm2::PickIllustrationColour(int x, int y) const
{
    // Squares of growing size round the point, each scanned column by
    // column: the first pixel that is neither paper nor ink.
    const QImage& image = illustration_;
    Colour found = 0xFFFFFF;
    bool any = false;
    // A half of 0 tests just the clicked pixel and a half of 6 a square of 13 by 13, so a near
    // miss on a thin stroke still counts. Setting any ends all three loops, so the smallest square
    // with a hit decides.
    for (int half = 0; half <= 6 && !any; ++half)
        for (int px = x - half; px <= x + half && !any; ++px)
            for (int py = y - half; py <= y + half && !any; ++py) {
                if (!image.rect().contains(px, py))
                    continue;
                const Colour colour = FromQColor(QColor(image.pixel(px, py)));
                if (colour != settings_.PaperColour && colour != settings_.InkColour) {
                    found = colour;
                    any = true;
                }
            }
    if (found == settings_.PaperColour)
        return -1;
    constexpr std::array<int, 11> order = {ctPutative, ctSelecting, ctEdit,     ctUniversal, ctReplicate, ctTranspose,
                                           ctImmobile, ctInvisible, ctModnote, ctWarning,   ctCursor};
    // Types can share a colour; the one earlier in order then wins, so if ctPutative and ctEdit
    // are equal the click selects ctPutative.
    for (int type : order)
        if (WorkColours[std::size_t(type)] == found)
            return type;
    return ctPaper;
}

// Takes a click on the illustration and a double click on the swatch, and returns true so that
// these events stop here. Other events go on to QDialog.
bool TOptionForm2::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == imcolours_ && event->type() == QEvent::MouseButtonRelease) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        const int type = PickIllustrationColour(at.x(), at.y());
        if (type >= 0)
            SelectColourType(type);
        return true;
    }
    if (watched == imcolour_ && event->type() == QEvent::MouseButtonDblClick) {
        ChangeColour();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Cosmetic page

void TOptionForm2::DrawGradients()
{
    // The slider runs opposite to the saturation: value 0 stands for 239 and value 239 for 0.
    // ApplyNewColour and SchemeChosen use the same reversal, and the three must agree.
    const int saturation = 239 - saturationBar_->value();
    const int hue = hueBar_->value();
    QImage strip(imcolourgradient_->size(), QImage::Format_RGB32);
    // Hue runs from left to right at the current saturation: in a strip 480 wide, x 120 has hue
    // 60.
    for (int x = 0; x < strip.width(); ++x)
        for (int y = 0; y < strip.height(); ++y)
            strip.setPixel(x, y, ToQColor(HLS240ToRGB(x * 240 / strip.width(), saturation, 120)).rgb());
    imcolourgradient_->setPixmap(QPixmap::fromImage(strip));
    QImage column(imsatgradient_->size(), QImage::Format_RGB32);
    // Saturation falls from top to bottom at the current hue: in a column 120 high, y 30 gives 90
    // * 240 / 120, which is 180.
    for (int y = 0; y < column.height(); ++y)
        for (int x = 0; x < column.width(); ++x)
            column.setPixel(x, y, ToQColor(HLS240ToRGB(hue, (column.height() - y) * 240 / column.height(), 120)).rgb());
    imsatgradient_->setPixmap(QPixmap::fromImage(column));

    QImage words(imverttext_->size(), QImage::Format_ARGB32);
    words.fill(Qt::transparent);
    QPainter painter(&words);
    painter.setFont(QFont("Arial", 10));
    // The origin moves close to the right edge, 30 pixels below the middle, before the turn;
    // rotated by -90 degrees, the word then reads upwards from that point.
    painter.translate(words.width() - 4, words.height() / 2 + 30);
    painter.rotate(-90);
    painter.drawText(0, 0, "Saturation");
    painter.end();
    imverttext_->setPixmap(QPixmap::fromImage(words));
}

// Shows the colour the sliders stand for on the sample, the dialog and its group boxes, then marks
// the matching scheme.
void TOptionForm2::ApplyNewColour()
{
    newColour_ = HLS240ToRGB(hueBar_->value(), 239 - saturationBar_->value(), 120);
    SetWidgetColour(shNewColour_, newColour_);
    const Colour colour = DialogColour(newColour_);
    SetWidgetColour(this, colour);
    for (QGroupBox* group : findChildren<QGroupBox*>())
        SetWidgetColour(group, LightenColour(colour, 0.5));
    // "Random each run" stays chosen; otherwise the scheme this colour is.
    if (choosingScheme_ || GetRandomScheme())
        return;
    // Setting the radio group can call SchemeChosen, which would move the sliders to the scheme's
    // exact colour under the user's hand; the flag makes it return at once.
    choosingScheme_ = true;
    rgSchemes_->SetItemIndex(-1);
    // The tolerance of 5 allows for rounding between RGB and the slider steps. The first close
    // scheme wins, and with none close the group stays unmarked.
    for (std::size_t i = 0; i < SchemeColours.size(); ++i)
        if (ColoursClose(SchemeColours[i], newColour_, 5)) {
            rgSchemes_->SetItemIndex(int(i));
            break;
        }
    choosingScheme_ = false;
}

void TOptionForm2::SchemeChosen()
{
    const int item = rgSchemes_->ItemIndex();
    // An item beyond the table has no colour of its own, so the sliders stay where they are.
    if (choosingScheme_ || item < 0 || item >= int(SchemeColours.size()))
        return;
    const HLS240 scheme = RGBToHLS240(SchemeColours[std::size_t(item)]);
    // Moving one slider can call ApplyNewColour while the other still has its old value; with the
    // flag set, that passing colour does not change the marked scheme.
    choosingScheme_ = true;
    hueBar_->setValue(scheme.hue);
    saturationBar_->setValue(239 - scheme.saturation);
    // Called directly as well, since a slider already at the new value sends no signal.
    ApplyNewColour();
    choosingScheme_ = false;
}
