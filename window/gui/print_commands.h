#pragma once

// Printing from the score window: Print (Ctrl+P) through the print dialog to
// any printer queue or to the virtual printer "Print to PDF", Print Setup,
// and the preview commands. A print run draws each page again into the
// print image at three times the page image's scale (print mode), sends it
// to the printer placed by the margins and the printer's unprintable edges,
// then draws the slanted lines straight onto the printer. It runs in mode 22
// behind an application-modal progress box whose Cancel is the only control
// that acts, and always ends in music mode.

#include "render/gui/printed_page.h"

#include <QSize>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;
class DrawSurface;
struct FrameSettings;
struct ProgramOptions;
class QPrinter;
class QtPrinterDriver;
class ScoreCommands;
struct CommandContext;
struct Score;
class TMDIChild;
class TPageImage;
class Tpagedata;

// What the user chose in the print dialog.
struct TPrintChoices {
    enum class Range { All, Selection, Pages };
    Range range = Range::All;
    int from = 1;
    int to = 1;
    int copies = 1;
    bool collate = true;
};

// How a run prints its pages and copies.
struct TPrintPlan {
    int first = 1;             // pages first..last
    int last = 0;
    bool collated = false;
    int collatedCopies = 1;    // the whole range, this many times
    int pageRepeats = 1;       // each page sent this many times by the program
    int driverCopies = 1;      // the printer driver's own copy count
    int PageCount() const { return last >= first ? last - first + 1 : 0; }
};

// The plan for the dialog's choices: all pages, the page shown (selection)
// or from..to (kept within the score); a range of one page is never
// collated; uncollated copies come from the driver when it can make them
// (and debug option S is off), else each page is sent again.
TPrintPlan PlanPrintRun(const TPrintChoices& choices, int pageCount, int currentPage, bool driverMakesCopies,
                        const ProgramOptions& options);

enum class PrintOutcome {
    Printed,
    Cancelled,   // "Printing aborted."
    Failed,      // a message said why; the pages before went out
    NoMemory,    // the print image could not be made (938)
};

// The page failed to print: the run stops with this message (the page's
// number in it).
std::string PageFailureText(int page);

// Prints the plan's pages of the score on the printer (steps after the
// dialog and the page check): the print target is made afresh from the
// graphics-format setting of the page image's settings (DIBPrinting), each
// page is drawn into it and sent, then its slanted lines are drawn on the
// printer. The printer's copy count is set from the plan. title follows "VU6:" in the document
// name. The mode of the page image's window is 22 while it runs and 1
// afterwards, whatever happens.
PrintOutcome PrintScore(Score& score, TPageImage& pages, QPrinter& printer,
                        Tpagedata& metrics, const TPrintPlan& plan, const std::string& title);

// Seams for tests and the command-line tool.
// The print dialog: presets the printer and the choices (pages 1 to
// pageCount, one copy, collated) and answers false for Cancel. Empty: Qt's
// print dialog.
using PrintDialogRunner = std::function<bool(QPrinter& printer, int pageCount, TPrintChoices& choices)>;
void SetPrintDialogRunner(PrintDialogRunner runner);
// The printer set-up dialog. Empty: Qt's page set-up dialog.
using PrintSetupRunner = std::function<void(QPrinter& printer)>;
void SetPrintSetupRunner(PrintSetupRunner runner);
// The window that holds the score window and owns the printers and the page
// metrics for the whole run (the frame).
class PrintingHost {
public:
    virtual ~PrintingHost() = default;
    virtual QtPrinterDriver& Printers() = 0;
    virtual Tpagedata& PageMetrics() = 0;
};

// A score window for a print run that shows nothing (the command-line
// tool's): it loads the file as the score window does, with its page image
// left unpainted, so that the run's memory beyond the score is the print
// run's own. Null when the score could not be loaded.
std::unique_ptr<TMDIChild> LoadScoreForPrinting(FrameSettings& settings, const std::string& fileName);

// The printers and page metrics printing uses; null: the host's.
void SetPrintingPrinters(QtPrinterDriver* printers, Tpagedata* metrics);
// The printers the window prints on (those set above, else its host's);
// null when there are none.
QtPrinterDriver* WindowPrinters(QWidget& window);
// Told after each page of a run has been sent (tests look at the run from
// inside).
void SetPrintPageObserver(std::function<void(int page)> observer);

// The commands, on the context's score in its view; a print run draws its
// pages with the view's page image window.
void acPrintExecute(const CommandContext& context, TPageImage& pages);
void PrintOptionsClick(const CommandContext& context);

// Registers acPrint, PrintOptions and acPreview with the window.
void InstallPrintCommands(ScoreCommands& commands);
