#pragma once

// "Page setup": a page record without stave size or preview. A typed value
// takes effect when the user leaves its box; the printing area's width and
// height show beside the boxes; a standard size keeps the orientation
// chosen; and OK checks the page against the current printer's paper and
// unprintable margins, offering to load the printer's largest page. The
// options dialog's "Printer Set&up" opens it on the options' page record.

#include "model/score.h"

#include <QDialog>

#include <array>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class Tpagedata;

class TPaperdialog : public QDialog {
    Q_OBJECT

public:
    // The boxes by their numbers (as the page layout dialog numbers them).
    enum Box { BoxWidth = 1, BoxLength, BoxTop, BoxRight, BoxBottom, BoxLeft, BoxGutter, BoxHeader, BoxFooter };

    // Opens in the program's units (MeasureUnits: 0 inches, 1 millimetres).
    explicit TPaperdialog(int measureUnits, QWidget* parent = nullptr);

    // The caller copies a page record in, sets the unit with putinches,
    // shows the dialog and on OK reads getinches and the record back.
    void SetPageRecord(const TPageRecord& page) { page_ = page; }
    const TPageRecord& PageRecord() const { return page_; }
    // The printer the check reads and orientation changes turn; the
    // program's PrinterMetrics unless set.
    void SetPrinterMetrics(Tpagedata* metrics) { metrics_ = metrics; }

    bool getO() const { return page_.landscape != 0; }
    void putO(bool landscape);
    double getW() const { return page_.width; }
    void putW(double inches);
    double getH() const { return page_.height; }
    void putH(double inches);
    double getTmargin() const { return page_.topMargin; }
    void putTmargin(double inches);
    double getBmargin() const { return page_.bottomMargin; }
    void putBmargin(double inches);
    double getLmargin() const { return page_.leftMargin; }
    void putLmargin(double inches);
    double getRmargin() const { return page_.rightMargin; }
    void putRmargin(double inches) { page_.rightMargin = inches; }
    double getGmargin() const { return page_.gutter; }
    void putGmargin(double inches);
    bool getfacing() const;
    void putfacing(bool facing);
    bool getinches() const;
    void putinches(bool inches);

    // What every activation does: orientation, unit and facing box from
    // the record and the program's unit, then a refresh.
    void Activate();
    // Writes the boxes, warns of margins larger than the page, shows the
    // printing area and the standard size; true when the margins fit.
    bool Refresh();
    // What leaving the box does.
    void LeaveBox(int number);
    // The printer check; false with one line per problem in text.
    bool CheckPrinter(std::string& text);

    QLineEdit* box(int number) const { return boxes_[std::size_t(number - 1)]; }
    QRadioButton* sizeButton(int item) const;
    int SizeShown() const;
    QRadioButton* unitButton(bool inches) const;
    QRadioButton* orientationButton(bool landscape) const;
    QLabel* widthLabel() const { return widthLabel_; }
    QLabel* heightLabel() const { return heightLabel_; }
    QPushButton* largestButton() const { return largest_; }
    QPushButton* okButton() const { return ok_; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SizeClicked(int item);
    void UnitsClicked();
    void OrientationClicked();
    void LargestClicked();
    void OkClicked();
    void LoadPrinterPage();
    int Units() const;
    Tpagedata* Metrics() const;

    int measureUnits_;

    TPageRecord page_;
    bool landscapeShown_ = false;
    int unitsShown_ = 0;
    bool refreshing_ = false;
    Tpagedata* metrics_ = nullptr;

    std::array<QLineEdit*, 9> boxes_{};
    QButtonGroup* sizes_ = nullptr;
    QButtonGroup* units_ = nullptr;
    QButtonGroup* orientation_ = nullptr;
    QCheckBox* facing_ = nullptr;
    QLabel* widthLabel_ = nullptr;
    QLabel* heightLabel_ = nullptr;
    QPushButton* largest_ = nullptr;
    QPushButton* ok_ = nullptr;
};
