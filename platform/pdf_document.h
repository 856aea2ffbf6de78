#pragma once

// A PDF document written by the program itself, for printing to a file: one
// page object per sheet, drawn in the printer's dots (the origin at the
// sheet's top-left corner, y downwards) on a media box of the sheet's size
// rounded up to whole points, as printing to PDF has always made it. What a
// printed page holds is all it offers: one-bit pictures as image masks
// coded by Group 4 fax coding, their long straight runs (stave lines,
// stems, bar lines) taken out as filled rectangles, and filled or stroked
// paths of one colour. No fonts: text reaches the sheet inside the
// pictures. Small pictures stamped on a page's picture again and again (the
// music's glyphs) go into the document once each and are placed wherever
// they were stamped. Page contents are deflated.
//
// The document is built a page at a time. A page's pictures are coded on
// worker threads while the caller draws the next pages: what a page needs
// of no other page (its straight runs, its stamps, the fax coding of the
// rest, its content deflated) is done there, and what the document shares
// (object numbers, the stamped pictures' images and forms, written the
// first time they are used) is done on the caller's thread in page order,
// so that the file is the same byte for byte whatever the number of
// workers and their timing. Each coded page goes to an unnamed scratch file
// at once, so that memory holds a few pages whatever the page count, and
// the file is written whole from it when the document is finished, so that
// it is never seen half-written.

#include "platform/group4_coder.h"
#include "platform/pdf_page_coding.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace platform {

class PdfDocument {
public:
    // Pages coded on `workers` threads beside the caller's (0: on the
    // caller's thread as each page ends). At most workers + 1 finished
    // pages wait to be coded: finishing a page waits for the oldest.
    explicit PdfDocument(int workers = DefaultWorkers());
    // Waits for the pages being coded; a document not finished is dropped.
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;
    // One thread fewer than the machine has cores, at most three (the
    // drawing of a page takes about as long as two of them take to code
    // it; more would only hold more pages in memory); none on one core.
    static int DefaultWorkers();

    // False, with the reason naming the file, when no file can be written
    // at path (a folder that is missing or shut, a name that is a folder).
    bool Start(const std::string& path, const std::string& title, std::string& error);

    // A new page of the sheet's size in dots, at dotsPerInch; the page
    // before it is finished first.
    void BeginPage(int widthDots, int heightDots, int dotsPerInch);
    bool HasPage() const { return pageOpen_; }

    // The page's drawing, in dots. A path is made of moves, lines, curves
    // and rectangles and then painted.
    void SaveState();
    void RestoreState();
    // Multiplies the current transformation by (a b c d e f).
    void Transform(double a, double b, double c, double d, double e, double f);
    void StrokeColour(double red, double green, double blue);
    void FillColour(double red, double green, double blue);
    enum class LineEnd { Flat = 0, Round = 1, Square = 2 };
    enum class LineJoin { Mitre = 0, Round = 1, Bevel = 2 };
    void LineStyle(double width, LineEnd end, LineJoin join);
    void MoveTo(double x, double y);
    void LineTo(double x, double y);
    void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3);
    void Rectangle(double x, double y, double width, double height);
    void ClosePath();
    enum class Paint { Stroke, Fill, FillEvenOdd, FillAndStroke, FillEvenOddAndStroke, Nothing };
    void PaintPath(Paint paint);

    // A one-bit picture painted in the fill colour where it is black and
    // left out where it is white, stretched over the rectangle. The picture
    // (and the stamped pictures below) are copied: the caller may draw on
    // them again as soon as this returns. False when the copy could not be
    // made (memory); a picture that cannot be coded later fails Finish.
    // With a coded size the picture goes in sampled to that many pixels
    // (EncodeGroup4). Its long straight runs go in as rectangles on the
    // coded pixels (TakeStraightRuns), the rest as the image.
    bool DrawImageMask(const OneBitRows& rows, double x, double y, double width, double height);
    bool DrawImageMask(const OneBitRows& rows, double x, double y, double width, double height, int codedWidth,
                       int codedHeight);
    // The same with the pictures stamped on it: each stamped picture goes
    // into the document once, as an image mask of its own pixels, and is
    // placed wherever it was stamped, stretched as the page's picture is;
    // the page's picture keeps only the rest. A use whose black pixels are
    // not all black in the picture (something was drawn over it) stays in
    // the picture.
    bool DrawImageMask(const OneBitRows& rows, double x, double y, double width, double height, int codedWidth,
                       int codedHeight, const StampedPictures& stamps);

    // Finishes the last page, waits for the pages being coded and writes
    // the file; false with the reason when it could not be written or a
    // page's picture could not be coded (memory), and then no file is
    // written. A document without a page gets one blank page of the last
    // size asked for (a US letter sheet when none was).
    bool Finish(std::string& error);

    // The file as it stands (the pages finished so far, once they are
    // coded), for tests.
    std::string Bytes();

    // For tests: a picture of more than this many pixels cannot be coded,
    // as if memory had run out on the thread that codes it (0, the
    // default: no limit).
    void SetCodingLimit(std::int64_t pixels) { codingLimit_ = pixels; }

private:
    int NewObject();
    void Number(double value);
    void Operator(std::string_view op);
    void EndPage();
    // Writes the coded pages in page order, waiting for them, until no more
    // than `waiting` are left; a page that could not be coded stops the
    // writing for good.
    void WriteCodedPages(std::size_t waiting);
    void WritePage(PdfPageWork& page);
    // Waits for the pages being coded and forgets them.
    void DropPages();
    std::size_t Offset() const { return written_ + out_.size(); }
    // Sends the piece being written, and data after it, to the scratch
    // file; false when it could not be written.
    bool KeepPiece(std::string_view data = {});
    void WriteStream(int object, std::string_view dictionary, std::string&& data);
    // The image of a stamped picture (key: its size and pixels, as the
    // page's coding gives it), written the first time the picture is used
    // in the document.
    int StampImage(const std::string& key, const OneBitRows& picture);
    // The form that draws that image over width x height coded pixels,
    // written the first time it is needed.
    int StampForm(int image, int width, int height);

    std::string path_;
    std::string title_;
    struct CloseFile {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, CloseFile> scratch_;   // the file's bytes before out_
    std::size_t written_ = 0;            // their count
    int scratchError_ = 0;               // errno of a failed write to it
    std::string out_;                    // the piece being written
    std::vector<std::size_t> offsets_;   // by object number; 0 for objects 0, 1 and 2 until the end
    std::vector<int> pages_;             // the page objects written
    bool pageOpen_ = false;
    int pageWidth_ = 612;
    int pageHeight_ = 792;
    int pageDpi_ = 72;
    int pagesBegun_ = 0;
    // The open page: its pictures and its content since the last of them.
    std::unique_ptr<PdfPageWork> page_;
    std::string content_;
    // The finished pages not yet written, in page order.
    std::deque<std::shared_ptr<PdfPageWork>> coding_;
    int workers_ = 0;
    std::unique_ptr<PdfPageCoders> coders_;   // started with the first page
    int failedPage_ = 0;                 // the first page that could not be coded
    std::int64_t codingLimit_ = 0;
    // The stamped pictures' images written so far, by their size and
    // pixels; their forms by image and size.
    std::unordered_map<std::string, int> stampImages_;
    std::map<std::tuple<int, int, int>, int> stampForms_;
};

} // namespace platform
