#pragma once

// The sheets of the virtual printer "Print to PDF" (and of any printer told
// to print to a file): a paint device whose pages go into a PDF that the
// program writes itself (platform/pdf_document.h), so that a print run
// paints on it as on a printer. A page's one-bit picture goes in whole,
// sampled onto the sheet's dots as a printer's banded printing samples it:
// its stave lines, stems and bar lines as rectangles on those dots, the
// rest coded as a fax image, and the glyphs copied onto it (when the
// sheet is told of them) placed as their own pictures, each kept once in
// the document; lines and shapes go in as paths. Everything
// else a painter can do comes out as its outline in the pen's and brush's
// colours.
//
// The document starts when the sheet is started or a painter begins on it
// (false when the file cannot be written) and is written when it ends. A page's picture is
// copied as it is drawn and coded on worker threads while the print run
// draws the next pages: the run may draw into its print image again as
// soon as drawImage returns.

#include <QPaintDevice>
#include <QSize>

#include <memory>
#include <string>

class QPrinter;
class PdfSheetEngine;
struct TPlacedGlyphs;

class TPdfSheet : public QPaintDevice {
public:
    // Sheets of sheetDots printer dots at dotsPerInch, written to path.
    TPdfSheet(std::string path, std::string title, QSize sheetDots, int dotsPerInch);
    ~TPdfSheet() override;
    TPdfSheet(const TPdfSheet&) = delete;
    TPdfSheet& operator=(const TPdfSheet&) = delete;

    QPaintEngine* paintEngine() const override;

    // Starts the document, making its file, before a painter begins on the
    // sheet (which otherwise starts it): false, with the reason in Error(),
    // where the file cannot be written, so that no painter is begun on a
    // sheet that cannot take it.
    bool Start();
    // Starts the next sheet, as QPrinter::newPage does.
    void NewPage();
    // The glyphs copied onto the next picture drawn whole on the sheet
    // (null: none): each glyph's picture goes into the document once and is
    // placed wherever it was copied. Kept until set again; read only while
    // a picture is drawn (the sheet keeps copies of what it needs).
    void StampWithNextPicture(const TPlacedGlyphs* glyphs);
    // Why the document could not be started, a picture not taken (as it
    // is drawn) or not coded, or the file not written; empty while all is
    // well. A picture that could not be coded is known only once the
    // painter has ended.
    const std::string& Error() const;
    bool Failed() const { return !Error().empty(); }

    const std::string& Path() const { return path_; }

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    std::string path_;
    QSize sheet_;
    int dotsPerInch_;
    std::unique_ptr<PdfSheetEngine> engine_;
};

// The sheets for a printer that prints to a PDF file (the virtual printer,
// or a queue whose output was sent to a file), sheetDots at the printer's
// resolution; null for a printer that prints on paper.
std::unique_ptr<TPdfSheet> PdfSheetFor(const QPrinter& printer, QSize sheetDots);
