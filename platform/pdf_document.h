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
// The document is built a page at a time: each finished page goes to an
// unnamed scratch file at once, so that memory holds one page whatever the
// page count, and the file is written whole from it when the document is
// finished, so that it is never seen half-written.

#include "platform/group4_coder.h"
#include "platform/straight_runs.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace platform {

// Small one-bit pictures stamped on a bigger one: each use puts picture
// `picture`'s top-left corner at (x, y) of the bigger picture's pixels,
// its black pixels black there.
struct StampedPictures {
    std::vector<OneBitRows> pictures;
    struct Use {
        int picture = 0;
        int x = 0;
        int y = 0;
    };
    std::vector<Use> uses;
};

class PdfDocument {
public:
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
    // left out where it is white, stretched over the rectangle; false when
    // it could not be coded (memory). With a coded size the picture goes in
    // sampled to that many pixels (EncodeGroup4). Its long straight runs go
    // in as rectangles on the coded pixels (TakeStraightRuns), the rest as
    // the image.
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

    // Finishes the last page and writes the file; false with the reason
    // when it could not be written. A document without a page gets one
    // blank page of the last size asked for (a US letter sheet when none
    // was).
    bool Finish(std::string& error);

    // The file as it stands (the pages finished so far), for tests.
    std::string Bytes() const;

private:
    int NewObject();
    double WholePoints(int dots) const;
    void Number(double value);
    void Operator(std::string_view op);
    void EndPage();
    std::size_t Offset() const { return written_ + out_.size(); }
    // Sends the piece being written, and data after it, to the scratch
    // file; false when it could not be written.
    bool KeepPiece(std::string_view data = {});
    void WriteStream(int object, std::string_view dictionary, std::string&& data);
    // The image of a stamped picture, written the first time the picture
    // is used in the document.
    int StampImage(const OneBitRows& picture);
    // The form that draws that image over width x height coded pixels,
    // written the first time it is needed.
    int StampForm(int image, int width, int height);
    // The stamps' uses taken out of the rest of the picture and placed on
    // the page in coded pixels.
    void PlaceStamps(const OneBitRows& rows, int codedWidth, int codedHeight, const StampedPictures& stamps,
                     StraightRuns& runs);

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
    std::vector<int> pages_;
    bool pageOpen_ = false;
    int pageWidth_ = 612;
    int pageHeight_ = 792;
    int pageDpi_ = 72;
    std::string content_;
    std::vector<int> images_;            // the page's image objects, /I0 /I1 ..
    // The stamped pictures' images written so far, by their size and
    // pixels; their forms by image and size; the page's forms, /G0 /G1 ..
    std::unordered_map<std::string, int> stampImages_;
    std::map<std::tuple<int, int, int>, int> stampForms_;
    std::vector<int> stampsUsed_;
};

} // namespace platform
