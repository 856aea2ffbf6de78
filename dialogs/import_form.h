#pragma once

// "Scan or Import picture file": the window through which a printed page
// becomes a score. The user scans a page (through SANE) or opens a picture,
// turns or crops it, chooses the recognition options and has the page read
// by the music-recognition engine, an outside program named in the settings
// (section Scanner, key Engine). Its recognition output is built into a
// score file; OK leaves the commands for the new score window in
// MacroCommandList and the built file in the score's ScoreFileName for the
// frame to open.
//
// Scanning runs in a worker thread and the engine in a process of its own,
// so the window stays alive, shows progress and honours Abort.

#include "interchange/recognition_score.h"
#include "interchange/scan_import.h"
#include "interchange/scan_picture.h"
#include "platform/scanner.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>
#include <set>
#include <string>

class QAction;
struct FrameSettings;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProcess;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTimer;
class QToolButton;
class TCropOverlay;

// What the score builder made of a recognition output.
struct RecognitionResult {
    bool ok = false;
    std::string scoreFile;          // the built score, for the frame to open
    std::set<int> stavesToDelete;   // invented staves, deleted in the new window
    // The summary: systems, staves, bars, notes, curves, clefs, key
    // signatures, words, time signatures.
    std::array<int, 9> counts{};
};
// Builds the score from the recognition output file with the options; shows
// its own messages when it cannot.
using RecognitionConverter = std::function<RecognitionResult(const std::string& outputFile,
                                                             const RecognitionOptions& options)>;
// The converter the window uses unless given another; the asker answers
// the question when the music is wider than the default page. The bar
// numbers are boxed as in `score`; the folder, the default page and the
// units are those of `settings`.
RecognitionResult ConvertScanOutput(const Score& score, const FrameSettings& settings, const std::string& outputFile,
                                    const RecognitionOptions& options, PageFitAsker& asker);

class TImportform : public QDialog {
    Q_OBJECT
public:
    // The bar numbers of the score built are boxed as in `score`. The
    // window reads its folders, page and units from `settings`, keeps the
    // scans' folder there and queues the commands for the score it built
    // in it (MacroCommandList).
    TImportform(const Score& score, FrameSettings& settings, QWidget* parent = nullptr);
    ~TImportform() override;

    // For tests: another scanner maker, another score builder, another
    // answer to the page-fit question than the dialog's (null: the dialog).
    void SetScannerFactory(std::function<std::unique_ptr<platform::Scanner>()> factory);
    void SetConverter(RecognitionConverter converter) { converter_ = std::move(converter); }
    void SetPageFitAsker(PageFitAsker* asker) { pageFitAsker_ = asker; }

    // The engine's progress report (0..100): the gauge's target.
    void SetEngineProgress(int value);

    // ---- Picture commands
    // "&Open Bitmap": the open dialog; LoadPicture with the chosen file.
    void bbLoadBitmapClick();
    // Takes the picture file as the page picture; false (with a message)
    // when it cannot be read.
    bool LoadPicture(const std::string& fileName);
    // "S&can": one page from the chosen scanner, at the resolution in the
    // DPI box (which then shows the one the scanner used).
    void bbScanClick();
    // "Select Source": the scanners found, the chosen one remembered.
    void SelectSourceClick();
    // "Sa&ve": the save dialog; SavePicture with the chosen name.
    void bbsavebitmapClick();
    // Writes the page picture as BMP (filter 1), PCX (2) or GIF (3).
    bool SavePicture(const std::string& fileName, int filterIndex);
    void PrintBitmapClick();
    void ImageInformationClick();
    void ConvertToMonochromeClick();
    void Rotate(bool left);
    // Crop state: -1 none, 0 ready, 1 defining, 2 defined.
    void SetCropClick();
    void CropClick();
    void AbandonCropClick();
    void ClearClick();
    void ShowScaledClick();

    // ---- Recognition
    // "Int&erpret": runs the engine on the page picture.
    void bbInterpretClick();
    void bbabortClick();
    // "&Re-interpret last run": builds the score from the last output.
    bool ReinterpretClick();
    // "Recognition &engine...": chooses the engine's program.
    void ChooseEngineClick();
    bool EngineSet() const;

    // ---- Closing
    void bbOKClick();
    void CancelClick();

    // ---- State, for the frame and for tests
    int InterpretState() const { return interpretState_; }
    int CropState() const { return cropState_; }
    int ProgressTarget() const { return progressTarget_; }
    const ScanPicture& Picture() const { return picture_; }
    const std::string& PictureFileName() const { return pictureFile_; }
    std::string ScratchFolderName() const;
    RecognitionOptions Options() const;
    // The crop rectangle as drawn over the shown picture.
    void SetCropRectangle(PictureRect drawn);
    void SetLanguage(const std::string& language);
    // The file of the score the last interpretation built, for the frame
    // to open (empty when none was built since the last call).
    std::string TakeBuiltScoreFile();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void BuildMenus();
    void BuildControls();
    void ReadSettings();
    void LayoutControls();
    void LayoutPicture();
    void SetPictureCommands(bool on);
    void UpdatePictureCommands();
    void SetInterpretState(int state);
    void ApplyCropState(int state);
    // After a new picture (opened or scanned): commands on, laid out, the
    // black-and-white conversion with its warning.
    void TakeNewPicture(ScanPicture picture);
    void ShowPicture();
    bool EnsureScratch();
    void ResetRecognitionCounts();
    void ShowCounts(const std::array<int, 9>& counts);
    void EngineOutput();
    void EngineFinished(int exitCode, bool crashed);
    void GaugeTick();
    void DpiEdited();
    void WordsChanged();
    void GraceNotesClick();

    std::function<std::unique_ptr<platform::Scanner>()> scannerFactory_;
    const Score& score_;
    FrameSettings& settings_;
    RecognitionConverter converter_;
    PageFitAsker* pageFitAsker_ = nullptr;

    ScanPicture picture_;
    std::string pictureFile_;
    std::string outputPath_;
    std::string builtScoreFile_;
    std::string outputName_ = "Scanned.scv";
    int interpretState_ = 0;
    int progressTarget_ = 0;
    int cropState_ = -1;
    bool savedShowScaled_ = true;
    std::set<int> stavesToDelete_;
    std::string engineError_;
    bool engineAborted_ = false;

    QMenu* scanMenu_ = nullptr;
    QAction* miSaveBitmap_ = nullptr;
    QAction* miPrintBitmap_ = nullptr;
    QAction* miShowScaled_ = nullptr;
    QAction* miClear_ = nullptr;
    QAction* miAbandonCrop_ = nullptr;
    QAction* miWords_ = nullptr;
    QAction* miAccents_ = nullptr;
    QAction* miOldSymbols_ = nullptr;
    QAction* miSymOpenHeads_ = nullptr;
    QAction* miCurves_ = nullptr;
    QAction* miGraceNotes_ = nullptr;
    QAction* miThinBeams_ = nullptr;
    QAction* miDoIt_ = nullptr;
    QAction* acRotLeft_ = nullptr;
    QAction* acRotRight_ = nullptr;
    QAction* acSetCrop_ = nullptr;
    QAction* acCrop_ = nullptr;
    QAction* popupShowScaled_ = nullptr;
    QAction* popupInterpret_ = nullptr;
    QMenu* imPopup_ = nullptr;

    QPushButton* bbScan_ = nullptr;
    QPushButton* bbLoadBitmap_ = nullptr;
    QPushButton* bbsavebitmap_ = nullptr;
    QPushButton* bbInterpret_ = nullptr;
    QPushButton* bbabort_ = nullptr;
    QPushButton* bbHelp_ = nullptr;
    QPushButton* exitbtn1_ = nullptr;
    QPushButton* bbOK_ = nullptr;
    QPushButton* BitBtn2_ = nullptr;
    QToolButton* sbrotleft_ = nullptr;
    QToolButton* sbRotRight_ = nullptr;
    QToolButton* sbsetCrop_ = nullptr;
    QToolButton* sbCrop_ = nullptr;
    QWidget* panInterpret_ = nullptr;
    QProgressBar* Gauge1_ = nullptr;
    QLineEdit* edDPI_ = nullptr;
    QLabel* labDPI_ = nullptr;
    QCheckBox* cbWords_ = nullptr;
    QCheckBox* cbslurs_ = nullptr;
    QCheckBox* cbOldsymbols_ = nullptr;
    QCheckBox* cbSymOpenHeads_ = nullptr;
    QCheckBox* cbaccents_ = nullptr;
    QComboBox* cbLanguage_ = nullptr;
    QLabel* LabLyrics_ = nullptr;
    QScrollArea* ScrollBox1_ = nullptr;
    QLabel* ImPage_ = nullptr;
    TCropOverlay* imOver_ = nullptr;
    QLabel* labNoBMP_ = nullptr;
    QLabel* labVarnixMsg_ = nullptr;
    QGroupBox* Paninfo_ = nullptr;
    std::array<QLineEdit*, 9> summary_{};
    QTimer* Timer1_ = nullptr;
    QProcess* engine_ = nullptr;
};
