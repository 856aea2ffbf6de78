/*
 * Runs the window that takes a picture from a scanner or a file, lets the user turn and crop it,
 * hands it to an outside recognition program and converts that program's output to a score file.
 * picture_ holds the current picture; scans and opened files both enter through TakeNewPicture.
 * interpretState_ and cropState_ decide which commands are enabled, and SetInterpretState and
 * ApplyCropState put them into effect. An engine run goes from bbInterpretClick through the
 * QProcess signals to EngineFinished, which calls ReinterpretClick; the built file then waits for
 * TakeBuiltScoreFile.
 */
#include "dialogs/import_form.h"

#include "dialogs/page_fit_dialog.h"
#include "interchange/recognition_score.h"

#include "files/save_score.h"
#include "model/frame.h"
#include "model/help.h"
#include "model/machine_text.h"
#include "model/messages.h"
#include "model/score.h"
#include "model/settings.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "render/gif_writer.h"
#include "render/pcx_writer.h"
#include "widgets/dialog_help.h"
#include "widgets/dialog_look.h"
#include "widgets/popup_help.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <thread>
#include <utility>

namespace fs = std::filesystem;

namespace {
namespace import_form_detail {

const char* const Caption = "Scan or Import picture file";
const char* const ScanFailureText = "Scan failure.";   // 5020
const char* const NotMonochromeText =
    "This bitmap is not monochrome (Line Art format).\n\nHowever I will convert the image but you can normally "
    "expect to get a better quality scan by using Line Art mode (also known as OCR, Text or 1-bit %s).";   // 5070
const char* const RotateMonoText = "This program can only rotate black and white bitmaps.";   // 5065
const char* const TooSmallText = "The bitmap is only %d x %d pixels. This is not a reasonable size.\nThe interface "
                                 "to the scanner appears to be defective.";   // 5110
// Takes ten arguments, filled in by ImageInformationClick in this order: file name, width and
// height in pixels, measured width and its unit, measured height and its unit, dpi, the spelling
// of colour, and the depth. A change of order here needs the same change in that call.
const char* const InformationText =
    "Bitmap information:\n\nFile name : %s\nImage size : %d x %d  (%s%s x %s%s at %ddpi)\n%s depth : %s";   // 5121
const char* const ScratchText = "Cannot create temporary folder for scanning data.";   // 5124
const char* const NoBitmapText = "No bitmap to print!";   // 606
const char* const SavedText = "%s file has been saved.\n\nFile size is %s bytes.";   // 754
const char* const CropTooSmallText = "Crop area too small, please abandon and start again";
const char* const NoMonochromeText = "Cannot convert this picture to monochrome. Please re-scan.";
const char* const CropFirstText = "You have defined a cropping area. Do you want to crop first?";   // 5080
const char* const NoCompletionText =
    "The interpretation process has not signalled a completion for some reason. However you may be able to "
    "obtain a Scorvane file with the Reinterpret command on the Interpret menu.";   // 5100
const char* const NoEngineText = "No recognition engine is set up: choose its program with Interpret, "
                                 "Recognition engine.";
const char* const NoScannerText = "No scanner was found.";
const char* const BadDpiText = "Please give the resolution of the scan in dots per inch (Scan DPI).";
const char* const ScanSection = "Scanner";
constexpr int PictureFilters = 14;
constexpr int NarrowWindow = 800;
// A scan with a width or height of this many pixels or fewer brings the TooSmallText message.
constexpr int SmallestPicture = 10;
constexpr int HelpTopic = 46750;

// Fills a format that holds exactly one %s. The buffer takes the whole format, the text and the
// closing zero, which is two bytes more than needed because %s itself is replaced: "a %s" with
// "colour" gets 4 + 6 + 1 = 11 bytes and uses 9.
std::string Printf(const char* format, const std::string& a)
{
    std::vector<char> text(std::strlen(format) + a.size() + 1);
    std::snprintf(text.data(), text.size(), format, a.c_str());
    return text.data();
}

// Makes a QImage for showing and printing. The format follows the depth: 1 bit is Mono, 8 bits are
// Indexed8 with a palette and Grayscale8 without, and 24 bits are BGR888 because the pixels lie
// blue first, as in a BMP file. An empty picture gives a null image.
QImage ToImage(const ScanPicture& p)
{
    if (p.Empty())
        return {};
    const int stride = BmpRowBytes(p.width, p.bitsPerPixel);
    QImage::Format format = QImage::Format_Indexed8;
    switch (p.bitsPerPixel) {
    case 1:
        format = QImage::Format_Mono;
        break;
    case 24:
        format = QImage::Format_BGR888;
        break;
    case 8:
        format = p.palette.empty() ? QImage::Format_Grayscale8 : QImage::Format_Indexed8;
        break;
    default:
        break;
    }
    // QImage has no 4-bit format, so such a picture is turned grey first and passes through here
    // again with the depth GreyPicture gives it.
    if (p.bitsPerPixel == 4) {
        const ScanPicture grey = GreyPicture(p);
        return ToImage(grey);
    }
    // This image borrows the pixels of p, with the BMP row length as its stride. The copy at the
    // end gives the caller an image that can outlive p.
    QImage image(p.pixels.data(), p.width, p.height, stride, format);
    if (format == QImage::Format_Mono || format == QImage::Format_Indexed8) {
        QList<QRgb> table;
        for (const PictureColour& c : p.palette)
            table.push_back(qRgb(c.red, c.green, c.blue));
        // A 1-bit picture with fewer than two palette colours is shown with 0 as white and 1 as
        // black.
        if (format == QImage::Format_Mono && table.size() < 2)
            table = {qRgb(255, 255, 255), qRgb(0, 0, 0)};
        image.setColorTable(table);
    }
    return image.copy();
}

// Repacks a picture for the PCX and GIF writers, keeping its depth and row length. An 8-bit
// picture without a palette is taken as grey and gets a ramp of 256 greys, in which index 200 is
// the colour 200, 200, 200.
PcxBitmap ToPcxBitmap(const ScanPicture& p)
{
    PcxBitmap b;
    b.width = p.width;
    b.height = p.height;
    b.bitsPerPixel = p.bitsPerPixel == 24 ? 24 : p.bitsPerPixel;
    b.stride = BmpRowBytes(p.width, p.bitsPerPixel);
    b.pixels = p.pixels;
    for (const PictureColour& c : p.palette)
        b.palette.push_back({c.red, c.green, c.blue});
    if (p.bitsPerPixel == 8 && b.palette.empty())
        for (int i = 0; i < 256; ++i)
            b.palette.push_back({std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)});
    // The first and third byte of each pixel change places. With a stride of 12, pixel x = 2 of
    // row y = 1 starts at 12 + 6 = 18, so bytes 18 and 20 are swapped. Padding at the end of a row
    // is left alone.
    if (p.bitsPerPixel == 24) {
        // PCX wants red, green, blue.
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                std::swap(b.pixels[std::size_t(y) * std::size_t(b.stride) + 3 * std::size_t(x)],
                          b.pixels[std::size_t(y) * std::size_t(b.stride) + 3 * std::size_t(x) + 2]);
    }
    return b;
}

// The folder part of a path, cut to its first 144 bytes. SavePicture remembers it as
// ScanDirectory, and bbsavebitmapClick checks that the folder exists before starting there.
std::string FolderOf(const std::string& fileName)
{
    std::string folder = fs::path(fileName).parent_path().string();
    if (folder.size() > 144)
        folder.resize(144);
    return folder;
}

} // namespace import_form_detail
} // namespace

using namespace import_form_detail;

// The picture while a crop rectangle is drawn over it: the picture as shown,
// and the rectangle in red.
class TCropOverlay : public QWidget {
public:
    explicit TCropOverlay(QWidget* parent) : QWidget(parent) { setObjectName("imOver"); }
    // The overlay takes the exact size of the pixmap, so mouse positions are pixels of the picture
    // as shown, and CropClick can convert them from the size of that pixmap.
    void SetPicture(const QPixmap& pixmap)
    {
        pixmap_ = pixmap;
        setFixedSize(pixmap.size());
        update();
    }
    // The corners in overlay pixels, in the order they were drawn: a drag from (50, 60) to (10,
    // 20) leaves left at 50 and right at 10. paintEvent sorts a copy for drawing and leaves these
    // values as they are.
    PictureRect drawn;
    // Set by ApplyCropState while the crop state is 1; at other times the mouse handlers ignore
    // what they get.
    bool defining = false;
    // Called when the left button comes up while defining. The form answers with crop state 2,
    // which clears defining, so later mouse moves leave the finished rectangle alone.
    std::function<void()> released;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawPixmap(0, 0, pixmap_);
        painter.setPen(QPen(Qt::red, 1));
        painter.drawRect(QRect(QPoint(drawn.left, drawn.top), QPoint(drawn.right, drawn.bottom)).normalized());
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (!defining || e->button() != Qt::LeftButton)
            return;
        // Pressing starts a new rectangle of a single point, which the moves then stretch from
        // this corner.
        drawn = {e->pos().x(), e->pos().y(), e->pos().x(), e->pos().y()};
        update();
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (!defining || !(e->buttons() & Qt::LeftButton))
            return;
        drawn.right = e->pos().x();
        drawn.bottom = e->pos().y();
        update();
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (defining && e->button() == Qt::LeftButton && released)
            released();
    }

private:
    QPixmap pixmap_;
};

// The order of the calls matters. BuildMenus hangs its bar on the layout and copies the state of
// the check boxes, both made by BuildControls. ReadSettings changes check boxes whose signals
// reach the menu actions, so the actions must exist by then. With no picture yet, the picture
// commands start disabled and the interpret state is 0.
TImportform::TImportform(const Score& score, FrameSettings& settings, QWidget* parent)
    : QDialog(parent), score_(score), settings_(settings)
{
    setObjectName("TImportform");
    setWindowTitle(Caption);
    // The default scanner is SANE's; SetScannerFactory puts another in its place. A scanner object
    // is made afresh for a scan or a source list and is not kept by the form.
    scannerFactory_ = [] { return platform::MakeSaneScanner(); };
    // Converts an output file with the form's score and settings. Questions about fitting the page
    // go to pageFitAsker_ when one is set, otherwise to the dialog made here for this call.
    converter_ = [this](const std::string& outputFile, const RecognitionOptions& options) {
        DialogPageFitAsker dialog(this);
        return ConvertScanOutput(score_, settings_, outputFile, options, pageFitAsker_ ? *pageFitAsker_ : dialog);
    };
    BuildControls();
    BuildMenus();
    ResetRecognitionCounts();
    ReadSettings();
    SetPictureCommands(false);
    SetInterpretState(0);
    ApplyDialogLook(this);
    InstallDialogHelpKey(this);
    resize(900, 650);
}

// kill() merely requests the end of a running engine, so the wait, two seconds at most, lets it
// finish before the QProcess child is destroyed with the form.
TImportform::~TImportform()
{
    if (engine_ && engine_->state() != QProcess::NotRunning) {
        engine_->kill();
        engine_->waitForFinished(2000);
    }
}

void TImportform::SetScannerFactory(std::function<std::unique_ptr<platform::Scanner>()> factory)
{
    scannerFactory_ = std::move(factory);
}

// Makes the widgets, connects them and lays them out. The check boxes get their first state before
// they are connected, because their handlers use menu actions that BuildMenus has yet to make.
void TImportform::BuildControls()
{
    auto button = [this](const char* name, const char* text, const char* hint) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setToolTip(hint);
        // In a QDialog a push button with autoDefault becomes the default while it has the focus.
        // Turning that off leaves Enter to bbOK_, which is made the default below.
        b->setAutoDefault(false);
        return b;
    };
    bbScan_ = button("bbScan", "S&can", "Use the scanner to obtain a picture");
    bbLoadBitmap_ = button("bbLoadBitmap", "&Open", "Open an existing BMP file");
    bbsavebitmap_ = button("bbsavebitmap", "Sa&ve", "Save the picture as a BMP file");
    bbInterpret_ = button("bbInterpret", "Int&erpret", "Interpret the scan to make a Scorvane file");
    bbabort_ = button("bbabort", "Abort Interpret", "Press to abort the interpretation of the picture");
    bbHelp_ = button("bbHelp", "Explain", "");
    exitbtn1_ = button("exitbtn1", "E&xit && Return", "");
    bbOK_ = button("bbOK", "O&K", "Accept this file and load it into Scorvane");
    BitBtn2_ = button("BitBtn2", "C&ancel", "Abandon - don't load into Scorvane");
    bbOK_->setDefault(true);
    bbsavebitmap_->setEnabled(false);
    bbInterpret_->setEnabled(false);
    bbabort_->setEnabled(false);

    auto speed = [this](const char* name, const char* hint) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setToolTip(hint);
        return b;
    };
    sbrotleft_ = speed("sbrotleft", "Rotates image 90° right");
    sbRotRight_ = speed("sbRotRight", "Rotates image 90° left");
    sbsetCrop_ = speed("sbsetCrop", "Define Cropping Area");
    sbCrop_ = speed("sbCrop", "Crop");

    panInterpret_ = new QWidget(this);
    panInterpret_->setObjectName("panInterpret");
    auto* interpretRow = new QVBoxLayout(panInterpret_);
    interpretRow->setContentsMargins(0, 0, 0, 0);
    Gauge1_ = new QProgressBar(panInterpret_);
    Gauge1_->setObjectName("Gauge1");
    Gauge1_->setRange(0, 100);
    Gauge1_->hide();
    interpretRow->addWidget(bbInterpret_);
    interpretRow->addWidget(Gauge1_);

    labDPI_ = new QLabel("Scan &DPI", this);
    labDPI_->setObjectName("labDPI");
    edDPI_ = new QLineEdit(this);
    edDPI_->setObjectName("edDPI");
    edDPI_->setToolTip("The dots per inch of the picture. Affects the stave size in Scorvane");
    edDPI_->setMaximumWidth(60);
    labDPI_->setBuddy(edDPI_);
    connect(edDPI_, &QLineEdit::textEdited, this, [this] { DpiEdited(); });
    labVarnixMsg_ = new QLabel(this);
    labVarnixMsg_->setObjectName("labVarnixMsg");

    auto check = [this](const char* name, const char* text, bool on) {
        auto* c = new QCheckBox(text, this);
        c->setObjectName(name);
        c->setChecked(on);
        return c;
    };
    cbWords_ = check("cbWords", "Include &Words", true);
    cbslurs_ = check("cbslurs", "Include C&urves", true);
    cbOldsymbols_ = check("cbOldsymbols", "Old s&ymbols", false);
    cbSymOpenHeads_ = check("cbSymOpenHeads", "Sy&mmetric Whites", false);
    cbaccents_ = check("cbaccents", "Allow accen&ts", false);
    LabLyrics_ = new QLabel("&Lyrics in:", this);
    LabLyrics_->setObjectName("LabLyrics");
    cbLanguage_ = new QComboBox(this);
    cbLanguage_->setObjectName("cbLanguage");
    LabLyrics_->setBuddy(cbLanguage_);

    ScrollBox1_ = new QScrollArea(this);
    ScrollBox1_->setObjectName("ScrollBox1");
    ScrollBox1_->setAlignment(Qt::AlignCenter);
    auto* page = new QWidget;
    auto* pageLayout = new QGridLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    ImPage_ = new QLabel(page);
    ImPage_->setObjectName("ImPage");
    ImPage_->setContextMenuPolicy(Qt::CustomContextMenu);
    imOver_ = new TCropOverlay(page);
    imOver_->hide();
    imOver_->released = [this] { ApplyCropState(2); };
    // Picture, overlay and notice share one centred grid cell. SetCropClick hides the picture
    // while the overlay is up, so the overlay stands where the picture was.
    pageLayout->addWidget(ImPage_, 0, 0, Qt::AlignCenter);
    pageLayout->addWidget(imOver_, 0, 0, Qt::AlignCenter);
    ScrollBox1_->setWidget(page);
    ScrollBox1_->setWidgetResizable(true);
    labNoBMP_ = new QLabel("Select 'Scan' or 'Open' to load a bitmap file.", page);
    labNoBMP_->setObjectName("labNoBMP");
    pageLayout->addWidget(labNoBMP_, 0, 0, Qt::AlignCenter);

    Paninfo_ = new QGroupBox("Summary", this);
    Paninfo_->setObjectName("Paninfo");
    auto* grid = new QGridLayout(Paninfo_);
    const char* names[9][2] = {{"EdSystems", "Systems"}, {"Edstaves", "Staves"},  {"Edbars", "Bars"},
                               {"Ednotes", "Notes"},     {"edslurs", "Curves"},   {"edclefs", "Clefs"},
                               {"Edkeysigs", "Keysigs"}, {"Edlyricelements", "Words"}, {"edTimesigs", "Timesigs"}};
    // Three rows of three pairs, a label with its box to the right. Box 5, Clefs, is in row 5 / 3
    // = 1, with its label in column 4 and the box in column 5. ShowCounts and SummaryCounts rely
    // on this order.
    for (int i = 0; i < 9; ++i) {
        summary_[std::size_t(i)] = new QLineEdit(Paninfo_);
        summary_[std::size_t(i)]->setObjectName(names[i][0]);
        summary_[std::size_t(i)]->setReadOnly(true);
        grid->addWidget(new QLabel(names[i][1], Paninfo_), i / 3, (i % 3) * 2);
        grid->addWidget(summary_[std::size_t(i)], i / 3, (i % 3) * 2 + 1);
    }
    Paninfo_->hide();

    // Moves the gauge between the engine's reports: SetEngineProgress starts the timer and
    // EngineFinished stops it.
    Timer1_ = new QTimer(this);
    Timer1_->setObjectName("Timer1");
    Timer1_->setInterval(100);
    connect(Timer1_, &QTimer::timeout, this, [this] { GaugeTick(); });

    connect(bbScan_, &QPushButton::clicked, this, [this] { bbScanClick(); });
    connect(bbLoadBitmap_, &QPushButton::clicked, this, [this] { bbLoadBitmapClick(); });
    connect(bbsavebitmap_, &QPushButton::clicked, this, [this] { bbsavebitmapClick(); });
    connect(bbInterpret_, &QPushButton::clicked, this, [this] { bbInterpretClick(); });
    connect(bbabort_, &QPushButton::clicked, this, [this] { bbabortClick(); });
    connect(bbHelp_, &QPushButton::clicked, this, [this] { StartHelpMode(this); });
    // done is called directly because reject() is overridden to keep the window open.
    connect(exitbtn1_, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(bbOK_, &QPushButton::clicked, this, [this] { bbOKClick(); });
    connect(BitBtn2_, &QPushButton::clicked, this, [this] { CancelClick(); });
    connect(cbWords_, &QCheckBox::toggled, this, [this] { WordsChanged(); });
    // Box and menu item mirror each other without going round in circles: setChecked on the action
    // sends toggled but not triggered, and the menu side listens to triggered.
    connect(cbslurs_, &QCheckBox::toggled, this, [this](bool on) { miCurves_->setChecked(on); });
    connect(cbOldsymbols_, &QCheckBox::toggled, this, [this](bool on) { miOldSymbols_->setChecked(on); });
    connect(cbSymOpenHeads_, &QCheckBox::toggled, this, [this](bool on) { miSymOpenHeads_->setChecked(on); });
    connect(cbaccents_, &QCheckBox::toggled, this, [this](bool on) { miAccents_->setChecked(on); });
    connect(cbLanguage_, &QComboBox::currentTextChanged, this,
            [this](const QString& language) { SetLanguage(language.toStdString()); });

    // The tools on the first row; the scan and recognition options on the
    // second, with the engine's message beside them, wrapped when long.
    auto* tools = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{bbScan_, bbLoadBitmap_, bbsavebitmap_, sbrotleft_, sbRotRight_,
                                                      sbsetCrop_, sbCrop_})
        tools->addWidget(w);
    tools->addSpacing(10);
    tools->addWidget(panInterpret_);
    tools->addStretch();
    auto* closing = new QVBoxLayout;
    closing->addWidget(bbabort_);
    closing->addWidget(exitbtn1_);
    tools->addLayout(closing);

    auto* options = new QHBoxLayout;
    auto* dpi = new QGridLayout;
    dpi->addWidget(labDPI_, 0, 0);
    dpi->addWidget(edDPI_, 0, 1);
    dpi->addWidget(LabLyrics_, 1, 0);
    dpi->addWidget(cbLanguage_, 1, 1);
    options->addLayout(dpi);
    options->addSpacing(10);
    auto* checks = new QGridLayout;
    checks->addWidget(cbWords_, 0, 0);
    checks->addWidget(cbslurs_, 1, 0);
    checks->addWidget(cbOldsymbols_, 0, 1);
    checks->addWidget(cbSymOpenHeads_, 1, 1);
    checks->addWidget(cbaccents_, 0, 2);
    options->addLayout(checks);
    options->addSpacing(10);
    labVarnixMsg_->setWordWrap(true);
    options->addWidget(labVarnixMsg_, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(bbHelp_);
    bottom->addStretch();
    bottom->addWidget(Paninfo_);
    bottom->addStretch();
    bottom->addWidget(bbOK_);
    bottom->addWidget(BitBtn2_);

    auto* layout = new QVBoxLayout(this);
    // A narrow window squeezes the rows (and drops the turning and cropping
    // buttons) rather than refusing to be narrow.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addLayout(tools);
    layout->addLayout(options);
    layout->addWidget(ScrollBox1_, 1);
    layout->addLayout(bottom);
}

// Needs the layout and check boxes of BuildControls. The turning and cropping actions are shared
// by the menus and the tool buttons, so enabling or disabling the action changes both at once.
void TImportform::BuildMenus()
{
    auto* bar = new QMenuBar(this);
    layout()->setMenuBar(bar);
    auto item = [this](QMenu* menu, const char* text, auto run) {
        QAction* a = menu->addAction(text);
        connect(a, &QAction::triggered, this, run);
        return a;
    };
    QMenu* file = bar->addMenu("&File");
    item(file, "&Open Bitmap", [this] { bbLoadBitmapClick(); });
    miSaveBitmap_ = item(file, "&Save Bitmap", [this] { bbsavebitmapClick(); });
    miPrintBitmap_ = item(file, "&Print Bitmap", [this] { PrintBitmapClick(); });
    file->addSeparator();
    item(file, "E&xit", [this] { done(QDialog::Rejected); });

    scanMenu_ = bar->addMenu("&Scan");
    item(scanMenu_, "Select Source", [this] { SelectSourceClick(); });
    item(scanMenu_, "Acquire", [this] { bbScanClick(); });

    acRotLeft_ = new QAction("Rotate Left", this);
    acRotLeft_->setObjectName("acRotLeft");
    acRotRight_ = new QAction("Rotate Right", this);
    acRotRight_->setObjectName("acRotRight");
    acSetCrop_ = new QAction("Define Cropping area", this);
    acSetCrop_->setObjectName("acSetCrop");
    acCrop_ = new QAction("Crop", this);
    acCrop_->setObjectName("acCrop");
    connect(acRotLeft_, &QAction::triggered, this, [this] { Rotate(true); });
    connect(acRotRight_, &QAction::triggered, this, [this] { Rotate(false); });
    connect(acSetCrop_, &QAction::triggered, this, [this] { SetCropClick(); });
    connect(acCrop_, &QAction::triggered, this, [this] { CropClick(); });
    sbrotleft_->setDefaultAction(acRotLeft_);
    sbRotRight_->setDefaultAction(acRotRight_);
    sbsetCrop_->setDefaultAction(acSetCrop_);
    sbCrop_->setDefaultAction(acCrop_);
    sbrotleft_->setToolTip("Rotates image 90° right");
    sbRotRight_->setToolTip("Rotates image 90° left");

    QMenu* picture = bar->addMenu("&Picture");
    miShowScaled_ = item(picture, "&Show scaled", [this] { ShowScaledClick(); });
    miShowScaled_->setCheckable(true);
    miClear_ = item(picture, "&Clear", [this] { ClearClick(); });
    miAbandonCrop_ = item(picture, "&Abandon crop", [this] { AbandonCropClick(); });
    picture->addSeparator();
    picture->addAction(acSetCrop_);
    picture->addAction(acCrop_);
    picture->addAction(acRotLeft_);
    picture->addAction(acRotRight_);

    QMenu* options = bar->addMenu("&Options");
    // Adds a checkable option. With a check box given, the item starts from the state of the box
    // and passes the user's choice on to it, and Options() reads the box. Grace notes and thin
    // beams have no box and are read from the item itself.
    auto toggle = [&](const char* text, QCheckBox* mirror) {
        QAction* a = options->addAction(text);
        a->setCheckable(true);
        if (mirror) {
            a->setChecked(mirror->isChecked());
            connect(a, &QAction::triggered, mirror, &QCheckBox::setChecked);
        }
        return a;
    };
    miWords_ = toggle("Include &Words", cbWords_);
    miAccents_ = toggle("Allow accen&ts", cbaccents_);
    miOldSymbols_ = toggle("Old style music s&ymbols", cbOldsymbols_);
    miSymOpenHeads_ = toggle("Sy&mmetric open heads", cbSymOpenHeads_);
    miCurves_ = toggle("Include C&urves", cbslurs_);
    miGraceNotes_ = toggle("&Grace notes", nullptr);
    // triggered comes from the user's choice and not from setChecked, so ReadSettings can restore
    // Grace notes without GraceNotesClick overriding the stored Thin Beams value.
    connect(miGraceNotes_, &QAction::triggered, this, [this] { GraceNotesClick(); });
    miThinBeams_ = toggle("Th&in Beams", nullptr);

    QMenu* interpret = bar->addMenu("&Interpret");
    miDoIt_ = item(interpret, "&Do it!", [this] { bbInterpretClick(); });
    item(interpret, "&Re-interpret last run", [this] { ReinterpretClick(); });
    interpret->addSeparator();
    item(interpret, "Recognition &engine...", [this] { ChooseEngineClick(); });

    QMenu* help = bar->addMenu("&Help");
    QAction* index = item(help, "Index", [] { ShowHelpTopic(HelpTopic); });
    index->setShortcut(QKeySequence(Qt::Key_F1));
    item(help, "&About", [this] { InformationBox(settings_.EngineVersionText); });

    imPopup_ = new QMenu(this);
    imPopup_->setObjectName("imPopup");
    imPopup_->addAction(acRotLeft_);
    imPopup_->addAction(acRotRight_);
    popupShowScaled_ = imPopup_->addAction("&Show scaled", this, [this] { ShowScaledClick(); });
    imPopup_->addAction("&Image information", this, [this] { ImageInformationClick(); });
    QAction* mono = imPopup_->addAction("Convert to monochrome", this, [this] { ConvertToMonochromeClick(); });
    mono->setVisible(false);
    popupInterpret_ = imPopup_->addAction("Interpret", this, [this] { bbInterpretClick(); });
    connect(ImPage_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { imPopup_->popup(ImPage_->mapToGlobal(at) + QPoint(10, 10)); });
}

// Puts the stored values, or the defaults given here, into the controls. Words and curves are not
// among them and keep their state. ChooseEngineClick calls this again for the languages of the new
// engine, which also puts the other controls back to their stored values.
void TImportform::ReadSettings()
{
    edDPI_->setText(QString::fromStdString(ReadSettingString(ScanSection, "Resolution", "300")));
    miShowScaled_->setChecked(ReadSettingBool(ScanSection, "Showscaled", true));
    // The popup names the view that choosing it would bring, so it offers the close up while the
    // picture is scaled.
    popupShowScaled_->setText(miShowScaled_->isChecked() ? "&Show close up" : "&Show scaled");
    cbOldsymbols_->setChecked(ReadSettingBool(ScanSection, "Oldesymbols", false));
    miGraceNotes_->setChecked(ReadSettingBool(ScanSection, "Gracenotes", true));
    miThinBeams_->setChecked(ReadSettingBool(ScanSection, "Thinbeams", true));
    cbSymOpenHeads_->setChecked(ReadSettingBool(ScanSection, "ellipseheads", false));
    cbaccents_->setChecked(ReadSettingBool(ScanSection, "Accents", false));
    miAccents_->setChecked(cbaccents_->isChecked());

    const std::string engine = ReadSettingString(ScanSection, "Engine", "");
    // Filling the list changes the current text. With signals on, that would call SetLanguage,
    // which may tick the accents box and so override the value just read.
    cbLanguage_->blockSignals(true);
    cbLanguage_->clear();
    for (const std::string& language : AvailableLyricLanguages(engine))
        cbLanguage_->addItem(QString::fromStdString(language));
    // If English is not in the list findText gives -1, which leaves nothing chosen and an empty
    // language name.
    cbLanguage_->setCurrentIndex(cbLanguage_->findText("English"));
    cbLanguage_->blockSignals(false);
    labVarnixMsg_->setText(EngineSet() ? "" : NoEngineText);
}

// The setting is read afresh at each call, so a new choice counts at once. The error code form of
// the test makes an unreachable path count as not set instead of throwing.
bool TImportform::EngineSet() const
{
    const std::string engine = ReadSettingString(ScanSection, "Engine", "");
    std::error_code ec;
    return !engine.empty() && fs::is_regular_file(engine, ec);
}

// Names the scratch folder without creating it, and gives an empty string when there is no private
// temporary folder. The commands that write there call EnsureScratch first.
std::string TImportform::ScratchFolderName() const
{
    std::string error;
    const std::string folder = platform::PrivateTempFolder(error);
    return folder.empty() ? std::string() : ScratchFolder(folder);
}

// Makes sure the scratch folder exists and tells the user when it cannot be had, so callers simply
// stop on false. The reason from the platform call is added to the message when there is one.
bool TImportform::EnsureScratch()
{
    std::string error;
    const std::string folder = platform::PrivateTempFolder(error);
    if (!folder.empty() && EnsureScratchFolder(ScratchFolder(folder)))
        return true;
    ErrorBox(error.empty() ? std::string(ScratchText) : ScratchText + ("\n\n" + error));
    return false;
}

// Gathers the recognition options from the controls as they stand now. dpi may be 0 or less when
// the box holds no usable number; bbInterpretClick tests for that before it starts the engine.
RecognitionOptions TImportform::Options() const
{
    RecognitionOptions o;
    o.words = cbWords_->isChecked();
    o.curves = cbslurs_->isChecked();
    o.accents = cbaccents_->isChecked();
    o.oldSymbols = cbOldsymbols_->isChecked();
    o.symmetricOpenHeads = cbSymOpenHeads_->isChecked();
    o.graceNotes = miGraceNotes_->isChecked();
    o.thinBeams = miThinBeams_->isChecked();
    o.language = cbLanguage_->currentText().toStdString();
    o.dpi = DpiFromBox(edDPI_->text().toStdString());
    return o;
}

// ---------------------------------------------------------------------------
// Layout

void TImportform::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The view gets its real size when the window is shown, and the scaled picture is fitted to
    // that size.
    LayoutControls();
    // The engine's program may have been moved or removed since the commands were last set, so
    // they are checked again.
    UpdatePictureCommands();
}

void TImportform::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    LayoutControls();
}

// Runs on showing and on each resize. At 799 pixels wide the four turning and cropping buttons are
// hidden, at 800 they are back; their actions stay in the Picture menu. The picture is then fitted
// to the new size.
void TImportform::LayoutControls()
{
    const bool wide = width() >= NarrowWindow;
    for (QToolButton* b : {sbrotleft_, sbRotRight_, sbsetCrop_, sbCrop_})
        b->setVisible(wide);
    if (!picture_.Empty())
        LayoutPicture();
}

// Rebuilds the shown pixmap from picture_, so call it after changing the picture or the scaled
// setting. picture_ itself keeps its full size, and turning, cropping and recognition work from
// that and not from what is shown.
void TImportform::LayoutPicture()
{
    if (picture_.Empty())
        return;
    const QPixmap full = QPixmap::fromImage(ToImage(picture_));
    if (miShowScaled_->isChecked()) {
        const QSize client = ScrollBox1_->viewport()->size();
        // The smaller ratio makes both sides fit, and 0.95 leaves a rim. A 1600 x 2400 picture in
        // an 800 x 600 view has ratios of 0.25 for the height and 0.5 for the width, so the scale
        // is 0.2375 and it is shown at 380 x 570. A small picture is enlarged in the same way.
        const double scale = std::min(client.height() / double(picture_.height) * 0.95,
                                      client.width() / double(picture_.width) * 0.95);
        // A very long, thin picture could scale to a side of 0, so at least one pixel is kept.
        const QSize shown(std::max(1, int(picture_.width * scale)), std::max(1, int(picture_.height * scale)));
        ImPage_->setPixmap(full.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    } else {
        ImPage_->setPixmap(full);
    }
    // The label gets exactly the size of the pixmap, which keeps it centred in the view and lets
    // the scroll area show scroll bars when it is too large.
    ImPage_->setFixedSize(ImPage_->pixmap().size());
}

void TImportform::ShowScaledClick()
{
    miShowScaled_->setChecked(!miShowScaled_->isChecked());
    popupShowScaled_->setText(miShowScaled_->isChecked() ? "&Show close up" : "&Show scaled");
    LayoutPicture();
}

// ---------------------------------------------------------------------------
// Commands that follow the picture and the interpretation

void TImportform::SetPictureCommands(bool on)
{
    // A first setting for the commands that need a picture. The Interpret commands also depend on
    // the engine and the interpret state, which UpdatePictureCommands applies at the end.
    for (QWidget* w : std::initializer_list<QWidget*>{bbsavebitmap_, bbInterpret_})
        w->setEnabled(on);
    for (QAction* a : {miSaveBitmap_, acRotLeft_, acRotRight_, miDoIt_, popupInterpret_, miClear_})
        a->setEnabled(on);
    ImPage_->setVisible(on);
    // Without a picture, crop state -1 switches off all three cropping commands.
    if (!on)
        ApplyCropState(-1);
    // Has to come last: it may disable again what the loops above have enabled.
    UpdatePictureCommands();
}

// Works out from picture_, the engine setting and interpretState_ what can be used now. It changes
// none of these, so it may be called whenever one of them may have changed.
void TImportform::UpdatePictureCommands()
{
    const bool shown = !picture_.Empty();
    const bool engine = EngineSet();
    acRotLeft_->setEnabled(shown);
    acRotRight_->setEnabled(shown);
    bbsavebitmap_->setEnabled(shown);
    miSaveBitmap_->setEnabled(shown);
    // Interpreting needs a picture, an engine and a state of 1 (picture ready) or 3 (output
    // written). State 0 is before the first picture, and in state 2 a run is already under way.
    const bool ready = shown && engine && (interpretState_ == 1 || interpretState_ == 3);
    bbInterpret_->setEnabled(ready);
    miDoIt_->setEnabled(ready);
    popupInterpret_->setEnabled(ready);
    bbInterpret_->setToolTip(engine ? "Interpret the scan to make a Scorvane file" : NoEngineText);
    labVarnixMsg_->setText(engine ? "" : NoEngineText);
    ApplyCropState(cropState_);
    // The engine takes every option as an argument of its own.
    for (QCheckBox* c : {cbaccents_, cbOldsymbols_, cbSymOpenHeads_})
        c->setEnabled(engine && (c != cbaccents_ || cbWords_->isChecked()));
}

// States are 0 nothing yet, 1 picture ready, 2 engine running, 3 engine finished with output. The
// gauge and the abort button belong to state 2.
void TImportform::SetInterpretState(int state)
{
    interpretState_ = state;
    Gauge1_->setVisible(state == 2);
    bbabort_->setEnabled(state == 2);
    UpdatePictureCommands();
}

// States are -1 no cropping possible, 0 an area may be defined, 1 the user is drawing it, 2 it is
// drawn and may be applied or abandoned. Usual path: SetCropClick sets 1, releasing the mouse sets
// 2, and CropClick or AbandonCropClick goes back to 0.
void TImportform::ApplyCropState(int state)
{
    cropState_ = state;
    acSetCrop_->setEnabled(state == 0);
    acCrop_->setEnabled(state == 2);
    miAbandonCrop_->setEnabled(state == 2);
    imOver_->defining = state == 1;
    imOver_->setCursor(state == 1 ? Qt::CrossCursor : Qt::ArrowCursor);
}

// The staves marked for deletion go with the counts. Otherwise a failed conversion would leave the
// marks of the one before for bbOKClick to turn into macro commands.
void TImportform::ResetRecognitionCounts()
{
    for (QLineEdit* e : summary_)
        e->setText("0");
    stavesToDelete_.clear();
}

// Index i of the counts belongs to box i of the summary. The English locale groups the digits, so
// 1234 shows as 1,234.
void TImportform::ShowCounts(const std::array<int, 9>& counts)
{
    for (std::size_t i = 0; i < counts.size(); ++i)
        summary_[i]->setText(QLocale(QLocale::English).toString(counts[i]));
}

// ---------------------------------------------------------------------------
// Pictures in

void TImportform::ShowPicture()
{
    labNoBMP_->setVisible(picture_.Empty());
    ImPage_->setVisible(!picture_.Empty());
    // The overlay holds a copy of the old pixmap, so it goes whenever the picture is shown anew.
    imOver_->hide();
    LayoutPicture();
}

// The common end of scanning and opening a file. After it the picture is monochrome, the interpret
// state is 1 and a crop area can be defined. Setting state 1 also makes EngineFinished ignore a
// run that was started on the previous picture.
void TImportform::TakeNewPicture(ScanPicture picture)
{
    picture_ = std::move(picture);
    interpretState_ = 1;
    SetPictureCommands(!picture_.Empty());
    // The user is warned before the conversion. Turning works on monochrome pictures alone, so the
    // converted picture replaces the original here.
    if (!picture_.Monochrome()) {
        WarningBox(Printf(NotMonochromeText, settings_.Terminology == 0 ? "colour" : "color"));
        picture_ = MakeMonochrome(picture_);
    }
    ShowPicture();
    SetInterpretState(1);
    ApplyCropState(0);
}

// Cancelling, or having no file chooser, leaves the present picture as it was.
void TImportform::bbLoadBitmapClick()
{
    OpenDialogRequest request;
    request.filter = PictureFilterString(PictureFilters);
    request.initialFolder = settings_.ScanDirectory;
    std::string chosen;
    FileNameChooser* chooser = GetFileNameChooser();
    if (!chooser || !chooser->ChooseOpenName(request, chosen) || chosen.empty())
        return;
    LoadPicture(chosen);
}

// Tries the BMP reader first and turns to Qt's readers when that rejects the format. The present
// picture is replaced only after one of them has succeeded; otherwise the user is told and false
// is returned.
bool TImportform::LoadPicture(const std::string& fileName)
{
    ScanPicture picture;
    try {
        picture = ReadBmpFile(fileName);
    } catch (const PictureFormatError&) {
        // Other formats through Qt's readers.
        QImage image(QString::fromStdString(fileName));
        if (image.isNull()) {
            ErrorBox("Cannot read the picture " + fileName + ".");
            return false;
        }
        image = image.convertToFormat(QImage::Format_Grayscale8);
        picture = BlankPicture(image.width(), image.height(), 8);
        // The two images may pad their rows differently, so rows are copied one at a time, width
        // bytes each, to offsets counted in the stride of the new picture.
        const int stride = BmpRowBytes(image.width(), 8);
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(&picture.pixels[std::size_t(y) * std::size_t(stride)], image.constScanLine(y),
                        std::size_t(image.width()));
        // The horizontal resolution of the image is used for both directions.
        const int dpm = image.dotsPerMeterX();
        picture.xPixelsPerMetre = picture.yPixelsPerMetre = dpm;
    }
    pictureFile_ = fileName;
    Paninfo_->hide();
    TakeNewPicture(std::move(picture));
    return true;
}

// Scans a page in the resolution from the DPI box and takes it as the new picture. The scratch
// folder and the number are checked before the scanner is opened, so a wrong entry costs no scan.
void TImportform::bbScanClick()
{
    if (!EnsureScratch())
        return;
    const int dpi = DpiFromBox(edDPI_->text().toStdString());
    if (dpi <= 0) {
        ErrorBox(BadDpiText);
        edDPI_->setFocus();
        return;
    }
    Paninfo_->hide();
    pictureFile_ = (fs::path(ScratchFolderName()) / ScanPictureName).string();
    interpretState_ = 1;

    std::unique_ptr<platform::Scanner> scanner = scannerFactory_();
    platform::ScanRequest request;
    request.device = ReadSettingString(ScanSection, "Device", "");
    request.resolution = dpi;
    request.mode = platform::ScanMode::LineArt;
    if (!scanner || !scanner->Available()) {
        const std::string problem = scanner ? scanner->Problem() : std::string();
        ErrorBox(problem.empty() ? std::string(ScanFailureText) : problem);
        return;
    }
    // A remembered device that is not among those found now is dropped, which leaves the name
    // empty, just as when none was ever chosen.
    if (!request.device.empty()) {
        bool found = false;
        for (const platform::ScannerDevice& d : scanner->Devices())
            found = found || d.name == request.device;
        if (!found)
            request.device.clear();
    }

    // The scan runs in a thread of its own; the progress box shows how far
    // it is and its button aborts it.
    platform::ScanWatch watch;
    platform::ScanOutcome outcome;
    bool finished = false;
    QProgressDialog progress("Scanning...", "Abort", 0, 100, this);
    progress.setWindowTitle(Caption);
    progress.setMinimumDuration(300);
    progress.setWindowModality(Qt::WindowModal);
    // The worker uses locals of this function by reference, so the function must not return before
    // join. It does not set finished itself: the queued call runs in the thread of the progress
    // box, and so finished is read and written in one thread and needs no lock.
    std::thread worker([&] {
        outcome = scanner->Scan(request, watch);
        QMetaObject::invokeMethod(&progress, [&] { finished = true; }, Qt::QueuedConnection);
    });
    while (!finished) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        if (!finished) {
            // Held at 99 because QProgressDialog resets itself when it reaches its maximum, here
            // 100, and the scan may still be running then.
            progress.setValue(std::min(watch.percent.load(), 99));
            // Cancelling just asks the scanner to stop. The loop goes on until the worker has
            // really ended, and the outcome then says Aborted.
            if (progress.wasCanceled())
                watch.abort = true;
            QThread::msleep(10);
        }
    }
    // After this the outcome belongs to this thread alone and can be read.
    worker.join();
    progress.reset();

    if (outcome.status == platform::ScanStatus::Aborted)
        return;
    if (outcome.status != platform::ScanStatus::Done) {
        // The page shown before stays as it was.
        ErrorBox(ScanFailureText);
        return;
    }
    // The scanner may have used another resolution than the one asked for. The box takes the real
    // one, since Options() hands it to the engine and the conversion.
    edDPI_->setText(QString::number(outcome.page.resolution));
    ScanPicture picture = PictureFromScan(outcome.page);
    TakeNewPicture(std::move(picture));
    // Written after TakeNewPicture so that the file holds the monochrome picture. If writing fails
    // the user is told, but the picture stays in the window.
    try {
        WriteBmpFile(pictureFile_, picture_);
    } catch (const std::exception&) {
        ErrorBox(ScanFailureText);
    }
    // A warning and no more: the tiny picture is kept. Either side is enough, so 10 x 2000 pixels
    // brings the message and 11 x 2000 does not.
    if (picture_.width <= SmallestPicture || picture_.height <= SmallestPicture) {
        char text[256];
        std::snprintf(text, sizeof text, TooSmallText, picture_.width, picture_.height);
        ErrorBox(text);
    }
    outputName_ = "Scanned.scv";
}

// Lets the user choose among the scanners found and stores the name of the chosen one, which
// bbScanClick looks up. Closing the box without OK leaves the setting alone.
void TImportform::SelectSourceClick()
{
    std::unique_ptr<platform::Scanner> scanner = scannerFactory_();
    const std::vector<platform::ScannerDevice> devices =
        scanner && scanner->Available() ? scanner->Devices() : std::vector<platform::ScannerDevice>{};
    if (devices.empty()) {
        const std::string problem = scanner ? scanner->Problem() : std::string();
        ErrorBox(problem.empty() ? std::string(NoScannerText) : problem);
        return;
    }
    std::vector<std::string> items;
    int current = 0;
    const std::string chosen = ReadSettingString(ScanSection, "Device", "");
    // Items are added in the order of the devices, so the index in the list is also the index in
    // devices. The stored name picks the first selection, and item 0 is used when it is not found.
    for (std::size_t i = 0; i < devices.size(); ++i) {
        items.push_back(devices[i].name + "  " + devices[i].description);
        if (devices[i].name == chosen)
            current = int(i);
    }
    QStringList list;
    for (const std::string& s : items)
        list << QString::fromStdString(s);
    QDialog box(this);
    box.setWindowTitle("Select Source");
    auto* combo = new QComboBox(&box);
    combo->addItems(list);
    combo->setCurrentIndex(current);
    auto* ok = new QPushButton("OK", &box);
    auto* layout = new QVBoxLayout(&box);
    layout->addWidget(combo);
    layout->addWidget(ok);
    connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
    if (box.exec() == QDialog::Accepted)
        WriteSettingString(ScanSection, "Device", devices[std::size_t(combo->currentIndex())].name);
}

// ---------------------------------------------------------------------------
// Pictures out

void TImportform::bbsavebitmapClick()
{
    if (picture_.Empty())
        return;
    SaveDialogRequest request;
    request.filter = PictureFilterString(PictureFilters);
    request.defaultExtension = "BMP";
    std::error_code ec;
    // The remembered folder may have gone since the last save; the temporary folder is then the
    // starting point.
    request.initialFolder =
        !settings_.ScanDirectory.empty() && fs::is_directory(settings_.ScanDirectory, ec) ? settings_.ScanDirectory : platform::GetTempDir();
    std::string chosen;
    int filterIndex = 1;
    FileNameChooser* chooser = GetFileNameChooser();
    if (!chooser || !chooser->ChooseSaveName(request, chosen, filterIndex) || chosen.empty())
        return;
    SavePicture(chosen, filterIndex);
}

// The filter the user picked decides the format: 2 is PCX, 3 is GIF and anything else is BMP. The
// extension of the name plays no part here. GIF gets a monochrome copy, while the other two keep
// the picture's depth.
bool TImportform::SavePicture(const std::string& fileName, int filterIndex)
{
    try {
        switch (filterIndex) {
        case 2:
            WritePCXFile(fileName, ToPcxBitmap(picture_), pcxMono + (picture_.bitsPerPixel == 1 ? 0 : 2));
            break;
        case 3:
            WriteGIFFile(fileName, ToPcxBitmap(MakeMonochrome(picture_)));
            break;
        default:
            WriteBmpFile(fileName, picture_);
            break;
        }
    } catch (const std::exception& e) {
        ErrorBox(e.what());
        return false;
    }
    char text[1024];
    std::snprintf(text, sizeof text, SavedText, fileName.c_str(), FileSizeText(fileName).c_str());
    InformationBox(text);
    // Remembered after a successful save, so a failed one does not move the folder in which the
    // next file dialog starts.
    settings_.ScanDirectory = FolderOf(fileName);
    return true;
}

void TImportform::PrintBitmapClick()
{
    if (picture_.Empty()) {
        ErrorBox(NoBitmapText);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Both rectangles are in pixels at the resolution of the printer. Their differences are the
    // margins the printer cannot reach: with right edges of 4959 and 4859 the right margin is 100.
    const QRect full = printer.pageLayout().fullRectPixels(printer.resolution());
    const QRect paint = printer.pageLayout().paintRectPixels(printer.resolution());
    const PictureRect r = PicturePrintRectangle(full.width(), full.height(), paint.left(), paint.top(),
                                                full.right() - paint.right(), full.bottom() - paint.bottom());
    QPainter painter(&printer);
    painter.drawImage(QRect(r.left, r.top, r.Width(), r.Height()), ToImage(picture_));
}

void TImportform::ImageInformationClick()
{
    // An empty or unusable DPI box falls back to DefaultScanDpi, which also keeps the divisions
    // below from dividing by zero.
    const int dpi = DpiFromBox(edDPI_->text().toStdString()) > 0 ? DpiFromBox(edDPI_->text().toStdString())
                                                                  : DefaultScanDpi;
    // Turns pixels into inches with one decimal or whole millimetres. At 300 dpi, 2480 pixels are
    // 2480 / 300 = 8.3 inches, or 2480 * 25.4 / 300 = 210 mm.
    auto measure = [&](int pixels, std::string& number, std::string& unit) {
        char text[64];
        if (settings_.MeasureUnits == 0) {
            std::snprintf(text, sizeof text, "%.1f", double(pixels) / dpi);
            unit = "\"";
        } else {
            std::snprintf(text, sizeof text, "%.0f", pixels * 25.4 / dpi);
            unit = "mm";
        }
        number = text;
    };
    std::string w, wu, h, hu;
    measure(picture_.width, w, wu);
    measure(picture_.height, h, hu);
    const std::string depth = ColourDepthText(picture_.bitsPerPixel, settings_.Terminology == 0 ? 1 : 0);
    // The file name can be of any length, so its size is added to the room for the fixed text and
    // the numbers.
    std::vector<char> text(1024 + pictureFile_.size());
    std::snprintf(text.data(), text.size(), InformationText, pictureFile_.c_str(), picture_.width, picture_.height,
                  w.c_str(), wu.c_str(), h.c_str(), hu.c_str(), dpi, settings_.Terminology == 0 ? "Colour" : "Color",
                  depth.c_str());
    InformationBox(text.data());
}

void TImportform::ConvertToMonochromeClick()
{
    if (picture_.Monochrome())
        return;
    if (picture_.bitsPerPixel != 8) {
        ErrorBox(NoMonochromeText);
        return;
    }
    ScanPicture grey = GreyPicture(picture_);
    ThresholdBitmap(grey, AnalyseScanBitmap(grey));
    picture_ = grey;
    LayoutPicture();
}

// ---------------------------------------------------------------------------
// Turning and cropping work on the 1-bit file the engine reads.

void TImportform::Rotate(bool left)
{
    // Turning writes the picture to the scratch file, turns the bytes of the file and reads the
    // result back. picture_ is assigned when the whole chain has succeeded, so a failure leaves
    // the old picture in place.
    if (picture_.Empty())
        return;
    if (!picture_.Monochrome()) {
        WarningBox(RotateMonoText);
        return;
    }
    if (!EnsureScratch())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::string file = (fs::path(ScratchFolderName()) / ScanPictureName).string();
    try {
        WriteBmpFile(file, picture_);
        WriteWholeFile(file, RotateBmp(ReadWholeFile(file), left));
        picture_ = ReadBmpFile(file);
        pictureFile_ = file;
    } catch (const std::exception& e) {
        // The wait cursor is taken off before the message, as override cursors are stacked and
        // stay until restored.
        QApplication::restoreOverrideCursor();
        ErrorBox(e.what());
        return;
    }
    QApplication::restoreOverrideCursor();
    Gauge1_->hide();
    LayoutPicture();
}

// Starts cropping by putting the overlay, with the same pixmap, in the place of the picture.
void TImportform::SetCropClick()
{
    if (picture_.Empty())
        return;
    savedShowScaled_ = miShowScaled_->isChecked();
    // In the scaled view the whole picture fits in the window, so the area can be drawn in one
    // drag without scrolling.
    if (!savedShowScaled_) {
        miShowScaled_->setChecked(true);
        LayoutPicture();
    }
    imOver_->SetPicture(ImPage_->pixmap());
    imOver_->drawn = {};
    imOver_->show();
    ImPage_->hide();
    ApplyCropState(1);
}

// Sets the area without the mouse and leads to the same state as a finished drag. The corners are
// in pixels of the picture as shown, as in the overlay.
void TImportform::SetCropRectangle(PictureRect drawn)
{
    imOver_->drawn = drawn;
    ApplyCropState(2);
}

// Cuts the picture to the drawn area by way of the scratch file, as turning does. An area that is
// too small changes nothing: the overlay and state 2 remain, so the user can still abandon it.
void TImportform::CropClick()
{
    const PictureRect drawn = imOver_->drawn;
    if (!CropAreaLargeEnough(drawn)) {
        ErrorBox(CropTooSmallText);
        return;
    }
    if (!EnsureScratch())
        return;
    // The hidden ImPage_ still has the pixmap the area was drawn on. Its size against the size of
    // picture_ gives the scale from shown pixels to picture pixels.
    const QSize shown = ImPage_->pixmap().size();
    const PictureRect rect = ShownToPicture(drawn, shown.width(), shown.height(), picture_.width, picture_.height);
    imOver_->hide();
    const std::string file = (fs::path(ScratchFolderName()) / ScanPictureName).string();
    try {
        WriteBmpFile(file, picture_);
        WriteWholeFile(file, CropBmp(ReadWholeFile(file), rect));
        picture_ = ReadBmpFile(file);
        pictureFile_ = file;
    } catch (const std::exception& e) {
        ErrorBox(e.what());
    }
    // Also reached after a failure, when picture_ is unchanged, so the window leaves the cropping
    // view either way.
    ShowPicture();
    ApplyCropState(0);
}

// Goes back to the uncropped picture. Nothing has to be undone, because drawing an area does not
// touch picture_.
void TImportform::AbandonCropClick()
{
    ImPage_->show();
    imOver_->hide();
    ApplyCropState(0);
}

// picture_ is emptied first, since SetPictureCommands ends in UpdatePictureCommands, which tests
// it to decide what to disable.
void TImportform::ClearClick()
{
    picture_ = {};
    ImPage_->clear();
    SetPictureCommands(false);
    labNoBMP_->show();
    ResetRecognitionCounts();
    Paninfo_->hide();
}

// ---------------------------------------------------------------------------
// The recognition engine

void TImportform::ChooseEngineClick()
{
    OpenDialogRequest request;
    request.title = "Recognition engine";
    request.filter = "Programs|*";
    const std::string engine = ReadSettingString(ScanSection, "Engine", "");
    request.initialFolder = engine.empty() ? platform::ProgramFolder() : fs::path(engine).parent_path().string();
    std::string chosen;
    FileNameChooser* chooser = GetFileNameChooser();
    if (!chooser || !chooser->ChooseOpenName(request, chosen) || chosen.empty())
        return;
    WriteSettingString(ScanSection, "Engine", chosen);
    // The new engine may offer other lyric languages, so the list is filled again; the commands
    // that need an engine are checked after that.
    ReadSettings();
    UpdatePictureCommands();
}

// Writes the picture to the scratch folder and starts the engine on it. It returns while the
// engine is running; the rest happens in EngineOutput and EngineFinished. A second call during a
// run does nothing.
void TImportform::bbInterpretClick()
{
    if (picture_.Empty() || interpretState_ == 2)
        return;
    if (!EngineSet()) {
        ErrorBox(NoEngineText);
        UpdatePictureCommands();
        return;
    }
    // An area that is drawn but not applied would have no effect on what the engine reads.
    // CropClick replaces picture_, so the question has to come before the file is written.
    if (cropState_ == 2 && AskQuestion(Caption, CropFirstText, QuestionButtons::YesNo, mrYes) == mrYes)
        CropClick();
    if (!EnsureScratch())
        return;
    const RecognitionOptions options = Options();
    if (options.dpi <= 0) {
        ErrorBox(BadDpiText);
        return;
    }
    const std::string folder = ScratchFolderName();
    const std::string picture = (fs::path(folder) / ScanPictureName).string();
    const std::string output = (fs::path(folder) / RecognitionOutputName).string();
    try {
        WriteBmpFile(picture, MakeMonochrome(picture_));
    } catch (const std::exception& e) {
        ErrorBox(e.what());
        return;
    }
    // The output of an earlier run is removed, so that a file found by EngineFinished must come
    // from this run.
    std::error_code ec;
    fs::remove(output, ec);

    // The first entry is the program and the others are its arguments. QProcess takes the two
    // apart, so no shell quoting is needed for paths with blanks.
    const std::vector<std::string> argv =
        EngineArguments(ReadSettingString(ScanSection, "Engine", ""), picture, output, options);
    QStringList arguments;
    for (std::size_t i = 1; i < argv.size(); ++i)
        arguments << QString::fromStdString(argv[i]);
    // Deleting the old process object also drops its connections, so that no late signal from the
    // last run is taken for one of this run. Deleting null does nothing.
    delete engine_;
    engine_ = new QProcess(this);
    engine_->setProgram(QString::fromStdString(argv[0]));
    engine_->setArguments(arguments);
    engine_->setWorkingDirectory(QString::fromStdString(folder));
    // Lines the engine writes to its error stream arrive together with its normal output and are
    // parsed in the same way.
    engine_->setProcessChannelMode(QProcess::MergedChannels);
    connect(engine_, &QProcess::readyReadStandardOutput, this, [this] { EngineOutput(); });
    connect(engine_, &QProcess::finished, this,
            [this](int code, QProcess::ExitStatus status) { EngineFinished(code, status == QProcess::CrashExit); });
    // QProcess sends no finished signal for a program that could not be started, so that case is
    // passed on here. A crash is reported through finished and must not be handled twice.
    connect(engine_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            EngineFinished(-1, true);
    });
    engineError_.clear();
    engineAborted_ = false;
    progressTarget_ = 0;
    Gauge1_->setValue(0);
    Paninfo_->hide();
    // State 2 has to be set before the start, because EngineFinished ignores calls in another
    // state and a failed start would then go unreported.
    SetInterpretState(2);
    engine_->start();
}

// Takes the complete lines that have arrived; the beginning of a line stays in the buffer until
// the rest comes. Progress goes to the gauge. An error is kept for EngineFinished to show, and a
// later one replaces it.
void TImportform::EngineOutput()
{
    while (engine_ && engine_->canReadLine()) {
        const std::string line = engine_->readLine().toStdString();
        const EngineReport report = ParseEngineLine(line);
        if (report.kind == EngineReport::Progress)
            SetEngineProgress(report.value);
        else if (report.kind == EngineReport::Error)
            engineError_ = EngineErrorText(report.value, report.text);
        if (settings_.DebugOption('J'))
            labVarnixMsg_->setText(QString::fromStdString(line).trimmed());
    }
}

// Ends a run: back to state 1, then the first reason that applies is shown, be it the engine's own
// error, a crash or bad exit code, or missing output. Calls outside state 2 are ignored, which
// covers a run given up by Cancel or replaced by a new picture.
void TImportform::EngineFinished(int exitCode, bool crashed)
{
    if (interpretState_ != 2)
        return;
    // Lines may still be waiting when the process ends. An error among them must be read before
    // engineError_ is tested.
    if (engine_)
        EngineOutput();
    Timer1_->stop();
    SetInterpretState(1);
    // The user asked for the abort, so no message is needed.
    if (engineAborted_)
        return;
    if (!engineError_.empty()) {
        ErrorBox(engineError_);
        return;
    }
    const std::string output = (fs::path(ScratchFolderName()) / RecognitionOutputName).string();
    std::error_code ec;
    if (crashed || exitCode != 0 || !fs::exists(output, ec)) {
        if (crashed || exitCode != 0)
            ErrorBox("Cannot complete interpretation process.");
        else
            ErrorBox(NoCompletionText);
        return;
    }
    // The output is there: state 3 allows another run, and the conversion follows at once without
    // a click.
    SetInterpretState(3);
    ReinterpretClick();
}

// Asks the engine to end and kills it if it has not done so within two seconds.
void TImportform::bbabortClick()
{
    if (!engine_ || interpretState_ != 2)
        return;
    // Set before terminate, because waitForFinished can deliver the finished signal while still in
    // this function, and EngineFinished would then show an error.
    engineAborted_ = true;
    engine_->terminate();
    if (!engine_->waitForFinished(2000))
        engine_->kill();
}

// Sets the value the gauge moves towards. The interval goes back to 50 ms with each report above
// 0, which ends a slow spell set by GaugeTick.
void TImportform::SetEngineProgress(int value)
{
    progressTarget_ = value;
    if (value > 0) {
        Timer1_->setInterval(50);
        Timer1_->start();
    }
}

// One step of the gauge towards the last reported value, as AdvanceGauge works it out.
void TImportform::GaugeTick()
{
    const GaugeStep step = AdvanceGauge(Gauge1_->value(), progressTarget_);
    // When a slower pace is asked for, the next step comes after a random time from 0 to 24999 ms,
    // unless a new report sets the short interval again.
    if (step.slowDown) {
        static thread_local std::minstd_rand random{std::random_device{}()};
        Timer1_->setInterval(int(random() % 25000));
    }
    Gauge1_->setValue(step.position);
}

// Converts the output of the last run without running the engine again, so changed options such as
// words or curves can take effect. EngineFinished uses it for the first conversion as well. False
// leaves the counts at 0.
bool TImportform::ReinterpretClick()
{
    if (!EnsureScratch())
        return false;
    outputPath_ = (fs::path(ScratchFolderName()) / RecognitionOutputName).string();
    ResetRecognitionCounts();
    // Without a converter the default result has ok unset and is treated as a failed conversion.
    const RecognitionResult result = converter_ ? converter_(outputPath_, Options()) : RecognitionResult{};
    if (!result.ok)
        return false;
    builtScoreFile_ = result.scoreFile;
    stavesToDelete_ = result.stavesToDelete;
    ShowCounts(result.counts);
    Paninfo_->raise();
    Paninfo_->show();
    bbOK_->setFocus();
    return true;
}

// Hands the name over once: the member is emptied, so a second call gets an empty string.
std::string TImportform::TakeBuiltScoreFile()
{
    return std::exchange(builtScoreFile_, {});
}

// ---------------------------------------------------------------------------
// Options

void TImportform::DpiEdited()
{
    const std::string text = edDPI_->text().toStdString();
    // When DpiBoxText answers with a question mark, the box shows that instead of the entry.
    // setText does not send textEdited, so this is not called again.
    const std::string shown = DpiBoxText(text);
    if (shown == "?" && text != "?")
        edDPI_->setText("?");
}

// Accents and the lyric language concern words, so they are available while words are included.
// Accents also need an engine, the same rule as in UpdatePictureCommands.
void TImportform::WordsChanged()
{
    miWords_->setChecked(cbWords_->isChecked());
    cbaccents_->setEnabled(cbWords_->isChecked() && EngineSet());
    cbLanguage_->setEnabled(cbWords_->isChecked());
}

// Switching grace notes on brings thin beams with it; switching them off leaves thin beams as they
// are.
void TImportform::GraceNotesClick()
{
    if (miGraceNotes_->isChecked())
        miThinBeams_->setChecked(true);
}

// Serves both the list's signal and calls from code. A language that is not in the list does not
// change the selection, but its need for accents is still looked at.
void TImportform::SetLanguage(const std::string& language)
{
    const int index = cbLanguage_->findText(QString::fromStdString(language));
    if (index >= 0 && cbLanguage_->currentIndex() != index) {
        cbLanguage_->setCurrentIndex(index);   // comes back here through the signal
        return;
    }
    // The box is ticked for a language that wants accents and is not cleared for one that does
    // not.
    if (LanguageWantsAccents(language))
        cbaccents_->setChecked(true);
}

// ---------------------------------------------------------------------------
// Closing

void TImportform::bbOKClick()
{
    Paninfo_->hide();
    Gauge1_->hide();
    ApplyCropState(-1);
    // The staves marked by the conversion are left to macro commands, which are placed in the
    // settings before the window closes.
    settings_.MacroCommandList = ScanImportMacroCommands(stavesToDelete_, settings_.ProgramVersion);
    done(QDialog::Accepted);
}

// Gives up the result but not the window: the summary goes and the state returns to 1, so the
// finish of a run still going on is ignored.
void TImportform::CancelClick()
{
    Paninfo_->hide();
    SetInterpretState(1);
}

// QDialog's own handler would go through reject(), which is overridden below and leaves the window
// open, so done() is called here.
void TImportform::closeEvent(QCloseEvent* event)
{
    // Closing the window is "E&xit && Return".
    done(QDialog::Rejected);
    event->accept();
}

void TImportform::reject()
{
    // Esc is the Cancel button's: the window stays open.
    CancelClick();
}

namespace {

// The summary's boxes, in the order the window shows them, fed by the
// reader's running counts.
class SummaryCounts : public RecognitionReadWatcher {
public:
    // Writes straight into the array of the caller, which must therefore outlive this object.
    explicit SummaryCounts(std::array<int, 9>& counts) : counts_(counts) {}
    void CountChanged(MroCount which, int count) override
    {
        // systems, staves, bars, notes, curves, clefs, keys, words, times
        static constexpr int box[] = {0, 1, 2, 5, 6, 8, 3, 4, 7};
        // The value of which picks an entry of box, and that entry is the box of the summary: 3
        // goes to box 5, Clefs, and 6 goes to box 3, Notes. Values past the end of the table are
        // ignored.
        const auto i = static_cast<std::size_t>(which);
        if (i < std::size(box))
            counts_[box[i]] = count;
    }
    void Warning(const std::string& text) override { InformationBox(text); }

private:
    std::array<int, 9>& counts_;
};

} // namespace

// Turns the engine's output file into a score file and reports its name, the counts and the staves
// to delete. A missing file is reported to the user here. On failure the result is empty with ok
// unset, so callers need to test just that.
RecognitionResult ConvertScanOutput(const Score& score, const FrameSettings& settings, const std::string& outputFile,
                                    const RecognitionOptions& options, PageFitAsker& asker)
{
    std::error_code ec;
    if (!fs::exists(outputFile, ec)) {
        ErrorBox("Unable to complete operation, interpretation output not found.");
        return {};
    }
    RecognitionBuildOptions build;
    build.folder = settings.FileDirectory;
    build.dpiText = std::to_string(options.dpi);
    build.includeCurves = options.curves;
    build.includeWords = options.words;
    build.allowAccents = options.accents;
    build.defaultPage = settings.DefaultPageRecord;
    build.measureUnits = settings.MeasureUnits;
    build.boxedBarNumbers = score.ScoreSettings.boxedbarnums;

    RecognitionResult result;
    // The watcher fills result.counts while the conversion reads, which is why result is declared
    // before it.
    SummaryCounts summary(result.counts);
    RecognitionOutput output;
    const RecognitionBuildResult built = ConvertRecognitionOutput(outputFile, build, output, asker, &summary);
    if (!built.ok)
        return {};
    result.ok = true;
    result.scoreFile = built.fileName;
    // Curves and words count only while they are taken into the score.
    if (!options.curves)
        result.counts[4] = 0;
    if (!options.words)
        result.counts[7] = 0;
    // The conversion marks staves in a bit set, and bits 1 to 255 are carried over as stave
    // numbers; bit 0 stands for no stave.
    for (int s = 1; s < 256; ++s)
        if (output.stavesToDelete.test(std::size_t(s)))
            result.stavesToDelete.insert(s);
    return result;
}
