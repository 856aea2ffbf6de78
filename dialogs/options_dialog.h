#pragma once

// "Scorvane 6 Options": the program's options on eleven pages (desktop,
// music, the open score, wording and units, folders, printer, system
// information, colours and the dialogs' colour scheme; two further pages
// stay hidden). The dialog keeps no settings of its own: the options
// command copies every setting in through the setters before showing it and
// reads the getters back after OK. A few buttons act at once and stay done
// after Cancel: the default page layout, the default instrument, the
// bar-number font, reinstating warnings and every folder operation.

#include "model/colours.h"
#include "model/score.h"

#include <QDialog>
#include <QImage>

#include <array>
#include <functional>
#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class TFoldersPage;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QtPrinterDriver;
class TFrameScoreOpts;
class TRadioGroup;
struct FrameSettings;
class Tpagedata;

// The dialogs the options dialog opens from its buttons. The program's own
// are used for any left empty; tests answer in their place.
struct OptionsDialogServices {
    // The page layout dialog: the record and stave size in and out, the
    // units (0 inches, 1 millimetres) in and out; true on OK.
    std::function<bool(const std::string& caption, bool scoreLoaded, TPageRecord& page, double& staveSize,
                       int& units)>
        pageLayout;
    // The page set-up dialog of the printer on a page record; true on OK.
    std::function<bool(TPageRecord& page, bool& inches)> printerSetup;
    std::function<std::optional<Colour>(Colour start)> chooseColour;
    std::function<std::optional<TFont>(const TFont& start)> chooseFont;
    std::function<std::optional<int>(int instrument)> chooseInstrument;
};

// The colour types of the Colours page, in list order.
enum TColourType {
    ctPaper, ctPutative, ctInvisible, ctEdit, ctSelecting, ctUniversal, ctReplicate, ctTranspose, ctImmobile,
    ctModnote, ctWarning, ctCursor, ColourTypeCount
};
// What "Reset" gives each type back.
extern const std::array<Colour, ColourTypeCount> DefaultWorkColours;
// The prepared dialog colour schemes.
extern const std::array<Colour, 8> SchemeColours;

class TOptionForm2 : public QDialog {
    Q_OBJECT

public:
    // The page indices.
    enum Page {
        tsDesktop, tsMusic, tsDocument, tsLanguage, tsfolders, tsPrinter, tsSystem, tsCosmetic, tsToolbars,
        tsColours, tsbackcolours, PageCount
    };

    // The Score page's page layout starts from `score`'s; the score
    // information window shows it and changes its fonts in an edit on
    // `session`. The buttons that act at once change `settings`, the
    // frame's, which outlives the dialog; the illustration draws in its ink.
    TOptionForm2(Score& score, EditSession& session, FrameSettings& settings, QWidget* parent = nullptr);
    // The score and session the next showing works on.
    void SetScore(Score& score, EditSession& session)
    {
        score_ = &score;
        session_ = &session;
    }

    void SetServices(OptionsDialogServices services) { services_ = std::move(services); }
    // The printers the Printer page lists and measures; none: the page
    // stays empty.
    void SetPrinters(QtPrinterDriver* printers, Tpagedata* metrics);

    // Desktop page.
    int GetUserLevel() const;
    void SetUserLevel(int level);
    int GetCursorType() const;
    void SetCursorType(int shape);
    bool GetBackups() const;
    void SetBackups(bool on);
    bool GetAutoSave() const;
    void SetAutoSave(bool on);
    int GetBackupMinutes() const;
    void SetBackupMinutes(int minutes);
    bool GetScrollbars() const;
    void SetScrollbars(bool on);
    bool GetRulers() const;
    void SetRulers(bool on);
    int GetScrollSpeed() const;
    void SetScrollSpeed(int speed);
    bool GetObjectsUnlocked() const;
    void SetObjectsUnlocked(bool on);
    bool GetNoTemplates() const;
    void SetNoTemplates(bool on);
    bool GetAnnotation() const;
    void SetAnnotation(int flags);
    bool GetAllowABC() const;
    void SetAllowABC(bool on);
    // Music page.
    bool GetAllClefs() const;
    void SetAllClefs(bool on);
    bool GetAllDots() const;
    void SetAllDots(bool on);
    int GetLineWidth() const;
    void SetLineWidth(int width);
    int GetCurveWidth() const;
    void SetCurveWidth(int width);
    bool GetHardSpace() const;
    void SetHardSpace(bool on);
    // Score page.
    int GetPulse() const;
    void SetPulse(int pulse);
    int GetSpacing() const;
    void SetSpacing(int spacing);
    int GetFirstPageNumber() const;
    void SetFirstPageNumber(int number);
    int GetFirstBarNumber() const;
    void SetFirstBarNumber(int number);
    int GetBagpipeMusic() const;
    void SetBagpipeMusic(int value);
    bool GetQuarterTones() const;
    void SetQuarterTones(bool on);
    bool GetWithNaturals() const;
    void SetWithNaturals(bool on);
    int GetFullBarRestSemibreve() const;
    void SetFullBarRestSemibreve(int semibreve);
    void SetScoreTerminology(bool british);
    void SetScorePageVisible(bool visible);
    // Language page.
    bool GetInches() const;
    void SetInches(bool inches);
    bool GetBritish() const;
    void SetBritish(bool british);
    // Printer page.
    std::string GetPrinterName() const;
    void SetPrinterName(const std::string& name);
    bool GetPrintMethod2() const;
    void SetPrintMethod2(bool on);
    bool GetGraphicsFormat2() const;
    void SetGraphicsFormat2(bool on);
    bool GetPrinterResets() const;
    void SetPrinterResets(bool on);
    bool GetBlockOutline() const;
    void SetBlockOutline(bool on);
    // Hidden picture page.
    int GetStartPicture() const;
    void SetStartPicture(int choice);
    // Colours page.
    int GetCursorThickness() const;
    void SetCursorThickness(int thickness);
    // Cosmetic page.
    Colour GetSchemeColour() const { return newColour_; }
    void SetSchemeColour(Colour colour);
    bool GetRandomScheme() const;
    void SetRandomScheme(bool on);

    // The working colours, by type.
    std::array<Colour, ColourTypeCount> WorkColours{};
    // The score's page record and stave size as the Score page's page
    // layout left them, and the default stave size.
    TPageRecord ScorePageRecord;
    double ScoreStaveSize = 0;
    double DialogDefaultStaveSize = 0;
    bool OptionsChanged = false;
    bool PageLayoutChanged = false;
    // The file name the Score page's page layout names in its caption.
    std::string ScoreFileName;

    // What every showing does (the frame has run the setters just before).
    void Prepare();

    // The interval box's step for its value.
    static int BackupIncrement(int minutes);
    void ShowPrinterMetrics();
    // The score information window on one of its tabs (TInfoForm::Tab),
    // run through the runner when one is given (tests answer it).
    void ShowScoreInformation(int tab);
    void SetScoreInformationRunner(std::function<int(QDialog&)> runner) { informationRunner_ = std::move(runner); }
    void DrawColourIllustration();
    void ApplyNewColour();
    // The colour type a click at (x, y) of the illustration selects, or -1
    // when it lands on paper.
    int PickIllustrationColour(int x, int y) const;
    void SelectColourType(int type);
    int SelectedColourType() const;


    QTabWidget* pages() const { return pages_; }
    TFrameScoreOpts* scoreOptions() const { return frScoreOpt_; }
    const QImage& Illustration() const { return illustration_; }
    QSpinBox* backupMinutesBox() const { return sebackupmins_; }
    QCheckBox* autoSaveBox() const { return cbAutobackup_; }
    QSlider* hueBar() const { return hueBar_; }
    QSlider* saturationBar() const { return saturationBar_; }
    TRadioGroup* schemeGroup() const { return rgSchemes_; }

    // OK: refused, and the dialog kept, while an interval typed outside
    // its range has just been reported.
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildDesktopPage(QWidget* page);
    void BuildMusicPage(QWidget* page);
    void BuildLanguagePage(QWidget* page);
    void BuildFoldersPage(QWidget* page);
    void BuildPrinterPage(QWidget* page);
    void BuildSystemPage(QWidget* page);
    void BuildColoursPage(QWidget* page);
    void BuildCosmeticPage(QWidget* page);
    void AdjustBackupIncrement();
    void EnableAutoSaveControls(bool on);
    void ShowColourSwatch();
    void ChangeColour();
    void DrawGradients();
    void StartupPageLayoutClick();
    void ScorePageLayoutClick();
    void ChangeSoundClick();
    void ShowDefaultSound();
    void ShowBarNumberFont();
    void BarNumberFontClick();
    void PrinterChosen();
    void PrinterSetupClick();
    void SchemeChosen();
    void ShowProgramInfo();
    void ShowScreenInfo();

    Score* score_;
    EditSession* session_;
    FrameSettings& settings_;
    OptionsDialogServices services_;
    QtPrinterDriver* printers_ = nullptr;
    std::function<int(QDialog&)> informationRunner_;
    Tpagedata* metrics_ = nullptr;
    QTabWidget* pages_ = nullptr;
    std::array<QWidget*, PageCount> page_{};
    int shownPage_ = 0;

    TRadioGroup* rgUser_ = nullptr;
    TRadioGroup* rgCursor_ = nullptr;
    QCheckBox* cbBackup_ = nullptr;
    QCheckBox* cbAutobackup_ = nullptr;
    QSpinBox* sebackupmins_ = nullptr;
    // The interval as typed when it lies outside the box's range (the box
    // itself would put back its old value without a word), and whether it
    // was reported as the typing ended.
    QString outOfRangeMinutes_;
    bool intervalRefused_ = false;
    QLabel* labevery_ = nullptr;
    QLabel* labminutes_ = nullptr;
    QCheckBox* cbScrollbars_ = nullptr;
    QCheckBox* cbRulers_ = nullptr;
    QSpinBox* seScrollSpeed_ = nullptr;
    QCheckBox* cbStartLocked_ = nullptr;
    QCheckBox* cbNotemplates_ = nullptr;
    QCheckBox* cbAnnotation_ = nullptr;
    QCheckBox* cbABC_ = nullptr;

    QCheckBox* cbTenor_ = nullptr;
    QCheckBox* cbDot_ = nullptr;
    QSpinBox* seLine_ = nullptr;
    QSpinBox* seCurve_ = nullptr;
    QCheckBox* cbhardspace_ = nullptr;
    QLineEdit* edDefaultSound_ = nullptr;
    QLineEdit* edbarnumberfont_ = nullptr;

    TFrameScoreOpts* frScoreOpt_ = nullptr;

    TRadioGroup* rgMeasure_ = nullptr;
    QRadioButton* rbUK_ = nullptr;
    QRadioButton* rbUS_ = nullptr;


    TFoldersPage* foldersPage_ = nullptr;

    QComboBox* cbPrinter_ = nullptr;
    std::array<QLabel*, 6> printerFigures_{};
    QLabel* labunitsare_ = nullptr;
    QLabel* labresolution_ = nullptr;
    QCheckBox* cbprintalgo2_ = nullptr;
    QCheckBox* cbDIB_ = nullptr;
    QCheckBox* cbWithresets_ = nullptr;
    QCheckBox* cbBLockoutline_ = nullptr;

    QPlainTextEdit* memoWinInfo_ = nullptr;
    QPlainTextEdit* memoProgInfo_ = nullptr;
    QPlainTextEdit* memoScreenInfo_ = nullptr;

    TRadioGroup* rgInitPic_ = nullptr;

    QListWidget* lbcolourtype_ = nullptr;
    QLabel* imcolour_ = nullptr;
    QLabel* imcolours_ = nullptr;
    QImage illustration_;
    TRadioGroup* rgcursorthick_ = nullptr;
    TRadioGroup* rgcursorshape6_ = nullptr;

    QSlider* hueBar_ = nullptr;
    QSlider* saturationBar_ = nullptr;
    QLabel* imcolourgradient_ = nullptr;
    QLabel* imsatgradient_ = nullptr;
    QLabel* imverttext_ = nullptr;
    QFrame* shNewColour_ = nullptr;
    QFrame* shCurrent_ = nullptr;
    QLabel* labnewcol_ = nullptr;
    TRadioGroup* rgSchemes_ = nullptr;
    Colour newColour_ = 0;
    int currentHue_ = 0;
    int currentSaturation_ = 0;
    bool randomScheme_ = false;
    bool choosingScheme_ = false;
};
