#pragma once

// "Page Layout": one page record and one stave size. The paper comes from
// the standard sizes or is typed, with the margins, gutter, header and
// footer margins, facing pages and orientation; the stave size from the
// nine standard sizes, typed (a fraction such as 1/4 too) or fitted to the
// music. A preview shows the page to scale with its margins in red and the
// current page of the score laid into the printing area at the new stave
// size. The dialog edits its own copies; the caller reads them back.
//
// Typed values are read once the typing has paused for a second, and by OK
// before it closes, so that a value typed just before OK is not lost.

#include "model/score.h"

#include <QDialog>
#include <QImage>

#include <array>
#include <functional>
#include <string>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class Tpagedata;
struct FrameSettings;

class TPageLayout2 : public QDialog {
    Q_OBJECT

public:
    // The boxes by their numbers.
    enum Box {
        BoxWidth = 1, BoxLength, BoxTop, BoxRight, BoxBottom, BoxLeft, BoxGutter, BoxHeader, BoxFooter,
        BoxStaveSize
    };

    // "Largest" fits the staves of `score` to the page.
    explicit TPageLayout2(Score& score, QWidget* parent = nullptr);

    // The caller sets the units, the record and the stave size (in any
    // order); then it shows the dialog and on OK reads PageRecord,
    // StaveSize and GetUnits.
    void SetScoreLoaded(bool loaded);
    void SetUnits(int units);                 // 0 inches, 1 millimetres
    // Each of the two also shows every value (without redrawing the preview).
    void SetPageRecord(const TPageRecord& page);
    void SetStaveSize(double inches);
    int GetUnits() const { return units_; }
    const TPageRecord& PageRecord() const { return page_; }
    double StaveSize() const { return staveSize_; }

    // The page image laid into the preview's printing area.
    void SetSampleImage(const QImage& image) { sample_ = image; }
    // The printer "Most space" reads and orientation changes turn; the
    // program's PrinterMetrics unless set.
    void SetPrinterMetrics(Tpagedata* metrics) { metrics_ = metrics; }

    // What the first showing does: the starting values are kept for
    // Revert, the validity test starts, "Largest" is offered when the score
    // holds an object, and the preview is drawn.
    void Activate();
    // Reads every box as the typing pause does; false when a box could not
    // be read.
    bool ReadBoxes();
    // Writes the values into the boxes, or tells the user why it cannot
    // when the validity test is on and fails; redraws the preview on asking.
    void ShowValues(bool redraw);
    void DrawPreview();

    QLineEdit* box(int number) const { return boxes_[std::size_t(number - 1)]; }
    QRadioButton* paperButton(int item) const;
    QRadioButton* staveSizeButton(int item) const;
    QRadioButton* unitButton(int units) const;
    QRadioButton* orientationButton(bool landscape) const;
    QCheckBox* facingBox() const { return facing_; }
    QLabel* unitLabel() const { return unitLabel_; }
    QLabel* previewPicture() const { return picture_; }
    const QImage& PreviewImage() const { return preview_; }
    QTimer* userEntryTimer() const { return timerUserEntry_; }
    QPushButton* mostSpaceButton() const { return mostSpace_; }
    QPushButton* largestButton() const { return largest_; }
    QPushButton* revertButton() const { return revert_; }
    QPushButton* okButton() const { return ok_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void UpdateSize(const QString& text, int number);
    void PaperClicked(int item);
    void OrientationClicked(bool landscape);
    void UnitsClicked(int units);
    void StaveSizeClicked(int item);
    void MostSpaceClicked();
    void LargestClicked();
    void RevertClicked();
    void OkClicked();
    void WriteStaveSizeHints();
    Tpagedata* Metrics() const;

    TPageRecord page_;
    TPageRecord start_;
    double staveSize_ = 0.25;
    double startStaveSize_ = 0.25;
    int units_ = 0;
    Score& score_;
    bool scoreLoaded_ = false;
    bool validityActive_ = false;
    bool activated_ = false;
    bool updating_ = false;
    bool boxUnreadable_ = false;
    QImage sample_;
    QImage preview_;
    Tpagedata* metrics_ = nullptr;

    std::array<QLineEdit*, 10> boxes_{};
    QButtonGroup* papers_ = nullptr;
    QButtonGroup* staveSizes_ = nullptr;
    QButtonGroup* unitGroup_ = nullptr;
    QButtonGroup* orientation_ = nullptr;
    QCheckBox* facing_ = nullptr;
    QLabel* unitLabel_ = nullptr;
    QWidget* panel_ = nullptr;
    QLabel* picture_ = nullptr;
    QTimer* timerUserEntry_ = nullptr;
    QPushButton* mostSpace_ = nullptr;
    QPushButton* largest_ = nullptr;
    QPushButton* revert_ = nullptr;
    QPushButton* ok_ = nullptr;
};

// The hint of a standard stave-size button: 6.1mm: Full scores, 0.24": ...
std::string StaveSizeHint(int item, int units);

// Shows the dialog with the caption on the page record and the stave size
// of `score`, in the units of `settings` (the preview's sample is the page
// image given); on OK the record, the score's StaveSize and the settings'
// MeasureUnits take the dialog's values. True when
// the page changed: the record differs (PageRecordChanged) or the stave
// size by more than 0.002 inch. exec shows the dialog (tests answer it
// without showing); the default runs it modally.
bool EditPageLayout(Score& score, FrameSettings& settings, const std::string& caption, TPageRecord& page,
                    const QImage& sample = QImage(), QWidget* parent = nullptr,
                    const std::function<int(QDialog&)>& exec = {});
