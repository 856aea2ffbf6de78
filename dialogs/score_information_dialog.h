#pragma once

// "Scorvane 6 Information": what the open score is made of, on five tabs.
// Document: the file, its creator, program, file version and date stamp;
// the counts of staves, systems, pages, objects and fonts with the largest
// system, page and stave, the estimated size of the saved file and the free
// space of the disk. Fonts: every font the texts use with its usage count,
// and "&Change" to redefine the font of the line under the caret. Page
// size: the page record and the stave sizes in inches and millimetres.
// Settings: spacing and pulse. Printer: what the printer driver reports of
// the printable area.
//
// Every showing fills the tabs afresh. The window changes the score only
// through a font redefinition, which marks the score modified when the font
// really changed (FontsChanged then tells the caller to redraw).

#include "playback/score_information.h"

#include <QDialog>

#include <functional>
#include <string>

class QLabel;
class QPlainTextEdit;
class QTabWidget;
class TChangefont;
class Tpagedata;

class TInfoForm : public QDialog {
    Q_OBJECT

public:
    enum Tab { tabDocument = 0, tabFonts = 1, tabPageSize = 2, tabSettings = 3, tabPrinter = 4 };

    // Shows `score`; a font redefined here changes it, in an edit on
    // `session`. The printer's measures are shown in the program's units
    // (MeasureUnits: 0 inches, 1 millimetres).
    TInfoForm(Score& score, EditSession& session, int measureUnits, QWidget* parent = nullptr);

    // The printer whose measures the Printer tab shows; none: null metrics
    // or an empty name.
    void SetPrinter(Tpagedata* metrics, const std::string& name);

    // Fills every tab from the score; showing the window does it.
    void FormActivate();
    bool FontsChanged() const { return fontsChanged_; }

    // Selects the whole memo line that holds the caret.
    void memofontClick();
    // Redefines the font of the caret's line (TChangefont), or tells how to
    // choose one.
    void sbchangeClick();

    // Runs the font redefinition dialog modally (tests answer it).
    using ChangeFontRunner = std::function<int(TChangefont&)>;
    void SetChangeFontRunner(ChangeFontRunner runner) { changeFont_ = std::move(runner); }

    QTabWidget* pages() const { return pages_; }
    QPlainTextEdit* memofont() const { return memofont_; }
    QLabel* label(const char* name) const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillFonts(bool plain);
    void FillDocument();
    void FillPageSize();
    void FillSettings();
    void FillPrinter();
    QLabel* Value(const char* name, QWidget* parent);

    Score& score_;
    EditSession& session_;
    int measureUnits_;
    QTabWidget* pages_ = nullptr;
    QPlainTextEdit* memofont_ = nullptr;
    Tpagedata* metrics_ = nullptr;
    std::string printerName_;
    bool fontsChanged_ = false;
    FontUsage usage_;
    ChangeFontRunner changeFont_;
};
