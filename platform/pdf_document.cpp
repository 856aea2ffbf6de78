/*
 * Turns drawing calls into PDF operators and assembles the objects, cross-reference table and
 * trailer of the finished file. Start must come first: it checks the target and resets the state.
 * Drawing calls then append to content_, DrawImageMask cuts that text into pieces around each
 * picture, and EndPage hands the page over for coding. WriteCodedPages takes coded pages from the
 * front of coding_ and WritePage gives them object numbers. Bytes pass through out_ to the scratch
 * file, and Offset, the sum of both, must equal the position in the final file at every moment.
 * Finish adds the closing objects and copies everything to the path.
 */
#include "platform/pdf_document.h"

#include "platform/atomic_file.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <thread>
#include <tuple>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Objects 1 and 2 are the catalogue and the page tree, written last.
constexpr int CatalogObject = 1;
constexpr int PagesObject = 2;
// The pieces the finished file is copied in from the scratch file.
constexpr std::size_t CopyPieceSize = 1 << 20;

// A text string of the document information: plain ASCII as a literal,
// anything else as UTF-16 with its byte-order mark.
std::string TextString(const std::string& utf8)
{
    bool ascii = true;
    for (unsigned char c : utf8)
        ascii = ascii && c >= 0x20 && c < 0x7F;
    std::string out;
    if (ascii) {
        out += '(';
        for (char c : utf8) {
            // Parentheses delimit a literal string and the backslash escapes, so each of the three
            // needs a backslash before it.
            if (c == '(' || c == ')' || c == '\\')
                out += '\\';
            out += c;
        }
        return out + ')';
    }
    char hex[8];
    auto unit = [&](unsigned u) {
        std::snprintf(hex, sizeof hex, "%04X", u & 0xFFFF);
        out += hex;
    };
    out += "<FEFF";
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        // The lead byte tells how many continuation bytes follow, and the mask drops its length
        // bits. For C3 A9, extra is 1, C3 & 1F gives 3, and (3 << 6) | 29 gives E9, written 00E9.
        // A sequence cut off by the end of the string yields the bits read so far.
        const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        unsigned code = extra == 0 ? c : c & (0x3F >> extra);
        ++i;
        for (int k = 0; k < extra && i < utf8.size(); ++k, ++i)
            code = (code << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
        if (code >= 0x10000) {
            // Codes past FFFF take a surrogate pair: 1D11E less 10000 is D11E, whose upper bits 34
            // give D834 and whose lower ten bits 11E give DD1E.
            code -= 0x10000;
            unit(0xD800 | (code >> 10));
            unit(0xDC00 | (code & 0x3FF));
        } else {
            unit(code);
        }
    }
    return out + '>';
}

std::string CannotWrite(const std::string& path, int error)
{
    return "Cannot write " + path + ": " + std::strerror(error);
}

// Rounded up: the sheet is never cut; a hair's breadth over a whole point
// is taken for the point.
double WholePoints(int dots, int dotsPerInch)
{
    // 2480 dots at 300 per inch are 595.2 points and become 596; 2550 dots are 612 and stay 612,
    // because the small subtraction absorbs a rounding error that would otherwise give 613.
    return std::ceil(dots * 72.0 / dotsPerInch - 1e-6);
}

// The dictionary of a fax-coded image mask of width x height pixels.
std::string ImageDictionary(int width, int height)
{
    // /K -1 selects Group 4 coding. Columns and Rows must equal Width and Height, since the
    // decoder finds the row ends by counting pixels. No /Decode or /BlackIs1 is needed: by default
    // black decodes to 0, and a mask paints its 0 samples.
    const std::string w = std::to_string(width);
    const std::string h = std::to_string(height);
    return " /Type /XObject /Subtype /Image /Width " + w + " /Height " + h +
           " /ImageMask true /BitsPerComponent 1 /Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns " + w +
           " /Rows " + h + " >>";
}

} // namespace

PdfDocument::PdfDocument(int workers) : workers_(std::max(workers, 0)) {}

// Joins the threads. Each finishes the page it has in hand; pages still queued are left uncoded.
PdfDocument::~PdfDocument() { coders_.reset(); }

int PdfDocument::DefaultWorkers()
{
    // The count may be 0 when the machine does not tell, which is treated as one core. Two cores
    // give 1 worker, eight give 3.
    const unsigned cores = std::thread::hardware_concurrency();
    return cores <= 1 ? 0 : int(std::min(cores - 1, 3u));
}

bool PdfDocument::Start(const std::string& path, const std::string& title, std::string& error)
{
    // The file itself is written at the end; what would stop it is found
    // now, before any page is drawn.
    std::string target;
    if (!FinalTarget(path, target, error) || !MayReplaceFile(path, error))
        return false;
    struct stat info {};
    std::string folder = std::filesystem::path(target).parent_path().string();
    // A bare file name has no parent path; its folder is the current one.
    if (folder.empty())
        folder = ".";
    if (::stat(folder.c_str(), &info) != 0) {
        error = CannotWrite(path, errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        // stat succeeded here and set no errno, so the reason is supplied by hand.
        error = CannotWrite(path, ENOTDIR);
        return false;
    }
    // Creating a file in a folder takes both write and search permission on it.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        error = CannotWrite(path, errno);
        return false;
    }
    // Any earlier scratch file is closed by this reset. If none can be made, scratch_ stays empty
    // and Finish reports that no document was started.
    scratch_.reset(std::tmpfile());
    if (!scratch_) {
        error = CannotWrite(path, errno);
        return false;
    }
    scratchError_ = 0;
    path_ = path;
    title_ = title;
    written_ = 0;
    // The four bytes above 7F in the second line mark the file as binary for programs that move
    // it. The header sits in out_ from the beginning, so offsets count from the file's first byte.
    out_ = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    // Places for object 0, the catalogue and the page tree; the first NewObject therefore returns
    // 3.
    offsets_.assign(3, 0);
    pages_.clear();
    stampImages_.clear();
    stampForms_.clear();
    DropPages();
    page_.reset();
    content_.clear();
    pageOpen_ = false;
    pagesBegun_ = 0;
    failedPage_ = 0;
    return true;
}

int PdfDocument::NewObject()
{
    // The number is the index into offsets_. Whoever takes a number must also set its offset when
    // the object is written, or the table will point at byte 0.
    offsets_.push_back(0);
    return int(offsets_.size() - 1);
}

void PdfDocument::Number(double value)
{
    AppendNumber(content_, value);
    content_ += ' ';
}

void PdfDocument::Operator(std::string_view op) { AppendOperator(content_, op); }

void PdfDocument::BeginPage(int widthDots, int heightDots, int dotsPerInch)
{
    if (pageOpen_)
        EndPage();
    pageWidth_ = widthDots;
    pageHeight_ = heightDots;
    // Later scales divide by this, so zero and negative values are replaced by 72.
    pageDpi_ = dotsPerInch > 0 ? dotsPerInch : 72;
    pageOpen_ = true;
    content_.clear();
    page_ = std::make_unique<PdfPageWork>();
    // Pages count from 1, which leaves 0 in failedPage_ free to mean that none failed.
    page_->number = ++pagesBegun_;
    page_->width = pageWidth_;
    page_->height = pageHeight_;
    page_->dotsPerInch = pageDpi_;
    // From here on the page is drawn in dots from its top-left corner.
    const double scale = 72.0 / pageDpi_;
    // The negative vertical scale turns y downwards. At 300 dots per inch a page 3508 dots high is
    // 841.92 points, rounded to 842: dot row 0 lands at 842 and row 3508 at 0.08, so the spare
    // strip lies at the bottom.
    Transform(scale, 0, 0, -scale, 0, WholePoints(pageHeight_, pageDpi_));
}

void PdfDocument::SaveState() { Operator("q"); }
void PdfDocument::RestoreState() { Operator("Q"); }

void PdfDocument::Transform(double a, double b, double c, double d, double e, double f)
{
    AppendTransform(content_, a, b, c, d, e, f);
}

void PdfDocument::StrokeColour(double red, double green, double blue)
{
    Number(red);
    Number(green);
    Number(blue);
    Operator("RG");
}

void PdfDocument::FillColour(double red, double green, double blue)
{
    Number(red);
    Number(green);
    Number(blue);
    Operator("rg");
}

void PdfDocument::LineStyle(double width, LineEnd end, LineJoin join)
{
    Number(width);
    Operator("w");
    // The enumerators' values go into the file as PDF's own cap and join codes, so they must not
    // be renumbered.
    Number(int(end));
    Operator("J");
    Number(int(join));
    Operator("j");
}

void PdfDocument::MoveTo(double x, double y)
{
    Number(x);
    Number(y);
    Operator("m");
}

void PdfDocument::LineTo(double x, double y)
{
    Number(x);
    Number(y);
    Operator("l");
}

void PdfDocument::CurveTo(double x1, double y1, double x2, double y2, double x3, double y3)
{
    for (double v : {x1, y1, x2, y2, x3, y3})
        Number(v);
    Operator("c");
}

void PdfDocument::Rectangle(double x, double y, double width, double height)
{
    for (double v : {x, y, width, height})
        Number(v);
    Operator("re");
}

void PdfDocument::ClosePath() { Operator("h"); }

void PdfDocument::PaintPath(Paint paint)
{
    switch (paint) {
    case Paint::Stroke: Operator("S"); break;
    case Paint::Fill: Operator("f"); break;
    case Paint::FillEvenOdd: Operator("f*"); break;
    case Paint::FillAndStroke: Operator("B"); break;
    case Paint::FillEvenOddAndStroke: Operator("B*"); break;
    // Ends the path without painting it; an unpainted path would otherwise still be open when the
    // next operator comes.
    case Paint::Nothing: Operator("n"); break;
    }
}

bool PdfDocument::KeepPiece(std::string_view data)
{
    // out_ goes first because its bytes precede data in the file. Moving them from out_ to
    // written_ leaves Offset unchanged.
    for (std::string_view piece : {std::string_view(out_), data}) {
        // The first error sticks: later pieces are skipped until the next Start, and Finish
        // refuses to write the file.
        if (piece.empty() || scratchError_ != 0)
            continue;
        if (std::fwrite(piece.data(), 1, piece.size(), scratch_.get()) != piece.size())
            scratchError_ = errno ? errno : EIO;
        written_ += piece.size();
    }
    out_.clear();
    return scratchError_ == 0;
}

void PdfDocument::WriteStream(int object, std::string_view dictionary, std::string&& data)
{
    // Taken before anything of the object is appended, since the table must point at its number.
    offsets_[std::size_t(object)] = Offset();
    out_ += std::to_string(object) + " 0 obj\n<<";
    out_ += dictionary;
    out_ += " /Length " + std::to_string(data.size()) + " >>\nstream\n";
    // Large data goes straight to the scratch file without a copy in out_. KeepPiece sends the
    // object's header ahead of it. The length counts data alone, not the line break before
    // endstream.
    if (data.size() >= 4096)
        KeepPiece(data);
    else
        out_ += data;
    out_ += "\nendstream\nendobj\n";
}

std::string PdfDocument::Bytes()
{
    WriteCodedPages(0);
    std::string bytes(written_, '\0');
    if (scratch_) {
        // pread goes by the descriptor and does not see what the stream still buffers. It also
        // leaves the file position alone, so later writes go on at the end.
        std::fflush(scratch_.get());
        std::size_t got = 0;
        const int fd = ::fileno(scratch_.get());
        while (got < written_) {
            const ssize_t n = ::pread(fd, bytes.data() + got, written_ - got, off_t(got));
            if (n <= 0)
                break;
            got += std::size_t(n);
        }
        bytes.resize(got);
    }
    return bytes + out_;
}

bool PdfDocument::DrawImageMask(const OneBitRows& rows, double x, double y, double width, double height)
{
    return DrawImageMask(rows, x, y, width, height, rows.width, rows.height);
}

bool PdfDocument::DrawImageMask(const OneBitRows& rows, double x, double y, double width, double height,
                                int codedWidth, int codedHeight)
{
    return DrawImageMask(rows, x, y, width, height, codedWidth, codedHeight, StampedPictures{});
}

int PdfDocument::StampImage(const std::string& key, const OneBitRows& picture)
{
    // The key holds the pixels with black as 1, so equal pictures share one image even when their
    // whiteBit differs.
    if (const auto found = stampImages_.find(key); found != stampImages_.end())
        return found->second;
    const int image = NewObject();
    WriteStream(image, ImageDictionary(picture.width, picture.height), EncodeGroup4(picture));
    stampImages_.emplace(key, image);
    return image;
}

int PdfDocument::StampForm(int image, int width, int height)
{
    const auto key = std::make_tuple(image, width, height);
    if (const auto found = stampForms_.find(key); found != stampForms_.end())
        return found->second;
    // The picture's top row at the form's origin, rows downwards as the
    // page's picture has them, a hair inside its edges: a reader that
    // rounds the image's edges outwards would otherwise take a column and a
    // row too many where a calculation lands a hair outside them.
    const std::string w = std::to_string(width);
    const std::string h = std::to_string(height);
    const int form = NewObject();
    // For 10 x 20 the matrix is 9.98 0 0 -19.98 0.01 19.99. The image's top edge, at 1 in its unit
    // square, lands at y 0.01 and its bottom at 19.99, x running from 0.01 to 9.99. Both sizes
    // must be at least 1, which PlaceStamps sees to.
    WriteStream(form,
                " /Type /XObject /Subtype /Form /BBox [0 0 " + w + ' ' + h + "] /Resources << /XObject << /I " +
                    std::to_string(image) + " 0 R >> >>",
                std::to_string(width - 1) + ".98 0 0 -" + std::to_string(height - 1) + ".98 0.01 " +
                    std::to_string(height - 1) + ".99 cm /I Do");
    stampForms_.emplace(key, form);
    return form;
}

bool PdfDocument::DrawImageMask(const OneBitRows& rows, double x, double y, double width, double height,
                                int codedWidth, int codedHeight, const StampedPictures& stamps)
{
    // An empty picture counts as drawn. Turning it away here also keeps zero coded sizes from
    // being divisors in CodePicture.
    if (rows.width <= 0 || rows.height <= 0 || codedWidth <= 0 || codedHeight <= 0)
        return true;
    if (!pageOpen_)
        BeginPage(pageWidth_, pageHeight_, pageDpi_);
    try {
        page_->pictures.push_back(CopyPicture(rows, x, y, width, height, codedWidth, codedHeight, stamps));
    } catch (const std::bad_alloc&) {
        return false;
    }
    // What was drawn before the picture is kept with it, so that CodePage can restore the painting
    // order. It is moved only after the copy has succeeded; a failed copy leaves content_ as it
    // was.
    page_->pictures.back().before = std::move(content_);
    content_.clear();
    return true;
}

void PdfDocument::EndPage()
{
    if (!pageOpen_)
        return;
    pageOpen_ = false;
    page_->rest = std::move(content_);
    content_.clear();
    // The limit travels with the page, so a worker reads nothing of the document.
    page_->codingLimit = codingLimit_;
    std::shared_ptr<PdfPageWork> page = std::move(page_);
    if (workers_ > 0 && !coders_) {
        // No thread to be had: the pages are coded here.
        coders_ = std::make_unique<PdfPageCoders>(workers_);
        if (!coders_->Running()) {
            coders_.reset();
            workers_ = 0;
        }
    }
    // The queue here and the coders share ownership of the page. This one keeps page order,
    // whichever worker finishes first.
    coding_.push_back(page);
    if (coders_) {
        coders_->Code(std::move(page));
    } else {
        CodePage(*page);
        // Set without a lock, as no other thread has seen this page.
        page->done = true;
    }
    WriteCodedPages(coders_ ? std::size_t(workers_) + 1 : 0);
}

void PdfDocument::WriteCodedPages(std::size_t waiting)
{
    while (!coding_.empty()) {
        PdfPageWork& page = *coding_.front();
        if (coders_) {
            // With waiting at 3 and four pages queued, the first is waited for; after that the
            // next ones are written only if they are already done.
            if (coding_.size() <= waiting && !coders_->Done(page))
                return;
            coders_->WaitFor(page);
        }
        // The first failure stops the writing, but later pages are still waited for and taken off
        // the queue.
        if (failedPage_ == 0 && page.failed)
            failedPage_ = page.number;
        if (failedPage_ == 0) {
            // Writing needs memory too: a stamped picture's image is coded here on its first use.
            try {
                WritePage(page);
            } catch (const std::bad_alloc&) {
                failedPage_ = page.number;
            }
        }
        coding_.pop_front();
    }
}

void PdfDocument::DropPages()
{
    // With coders_ present, each queued page was handed to them, so every wait comes to an end.
    if (coders_)
        for (const std::shared_ptr<PdfPageWork>& page : coding_)
            coders_->WaitFor(*page);
    coding_.clear();
}

void PdfDocument::WritePage(PdfPageWork& page)
{
    // The stamped pictures' images and forms the document does not hold
    // yet, each picture's image, then the content and the page.
    std::vector<int> images;   // /I0 /I1 ..
    std::vector<int> forms;    // /G0 /G1 ..
    for (PdfPagePicture& picture : page.pictures) {
        std::vector<int> stampImages(picture.stamps.pictures.size(), -1);
        for (const PdfPagePicture::StampNeed& need : picture.stampNeeds) {
            const std::size_t stamp = std::size_t(need.picture);
            // A negative name asks for the image only. CodePage lists it before that picture's
            // named sizes, so the image number is set by the time StampForm needs it.
            if (need.name < 0) {
                stampImages[stamp] = StampImage(picture.stampKeys[stamp], picture.stamps.pictures[stamp]);
                continue;
            }
            const int form = StampForm(stampImages[stamp], need.width, need.height);
            // Names count up from 0 over the whole page. If needs come as 0, 1, 0, the last finds
            // two forms held already and adds nothing, so /G0 stays at index 0.
            if (std::size_t(need.name) == forms.size())
                forms.push_back(form);
        }
        const int object = NewObject();
        WriteStream(object, ImageDictionary(picture.codedWidth, picture.codedHeight), std::move(picture.coded));
        images.push_back(object);
    }
    const int contents = NewObject();
    WriteStream(contents, page.deflated ? " /Filter /FlateDecode" : "", std::move(page.contents));

    const int object = NewObject();
    offsets_[std::size_t(object)] = Offset();
    std::string text = std::to_string(object) + " 0 obj\n<< /Type /Page /Parent " + std::to_string(PagesObject) +
                       " 0 R /MediaBox [0 0 ";
    // The same rounding as in BeginPage, so that the first dot row meets the top of the media box.
    AppendNumber(text, WholePoints(page.width, page.dotsPerInch));
    text += ' ';
    AppendNumber(text, WholePoints(page.height, page.dotsPerInch));
    text += "] /Resources << /XObject << ";
    for (std::size_t i = 0; i < images.size(); ++i)
        text += "/I" + std::to_string(i) + ' ' + std::to_string(images[i]) + " 0 R ";
    for (std::size_t i = 0; i < forms.size(); ++i)
        text += "/G" + std::to_string(i) + ' ' + std::to_string(forms[i]) + " 0 R ";
    text += ">> >> /Contents " + std::to_string(contents) + " 0 R >>\nendobj\n";
    out_ += text;
    pages_.push_back(object);
    KeepPiece();
}

bool PdfDocument::Finish(std::string& error)
{
    if (path_.empty() || !scratch_) {
        error = "No document was started";
        return false;
    }
    if (pagesBegun_ == 0 && !pageOpen_)
        BeginPage(pageWidth_, pageHeight_, pageDpi_);
    EndPage();
    // EndPage may leave pages waiting for the workers; 0 drains them all before failedPage_ is
    // read.
    WriteCodedPages(0);
    if (failedPage_ != 0) {
        error = "The picture of page " + std::to_string(failedPage_) +
                " could not be coded for the PDF: there is not enough memory";
        return false;
    }

    // The page tree lists every page, so it can be written only now, into the number reserved for
    // it.
    offsets_[PagesObject] = Offset();
    out_ += std::to_string(PagesObject) + " 0 obj\n<< /Type /Pages /Kids [";
    for (int page : pages_)
        out_ += ' ' + std::to_string(page) + " 0 R";
    out_ += " ] /Count " + std::to_string(pages_.size()) + " >>\nendobj\n";
    offsets_[CatalogObject] = Offset();
    out_ += std::to_string(CatalogObject) + " 0 obj\n<< /Type /Catalog /Pages " + std::to_string(PagesObject) +
            " 0 R >>\nendobj\n";
    // The last number taken: the table's size is fixed from offsets_ below, and no object may
    // follow.
    const int info = NewObject();
    offsets_[std::size_t(info)] = Offset();
    out_ += std::to_string(info) + " 0 obj\n<< /Title " + TextString(title_) +
            " /Producer (Scorvane 6) >>\nendobj\n";

    // Each entry of the cross-reference table is exactly 20 bytes.
    const std::size_t table = Offset();
    // Entry 0 is the fixed head of the free list, so the loop starts at 1. The table's own
    // position was taken before this text, because startxref must point at the word xref.
    out_ += "xref\n0 " + std::to_string(offsets_.size()) + "\n0000000000 65535 f \n";
    char entry[32];
    for (std::size_t i = 1; i < offsets_.size(); ++i) {
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offsets_[i]);
        out_ += entry;
    }
    out_ += "trailer\n<< /Size " + std::to_string(offsets_.size()) + " /Root " + std::to_string(CatalogObject) +
            " 0 R /Info " + std::to_string(info) + " 0 R >>\nstartxref\n" + std::to_string(table) + "\n%%EOF\n";
    // A full disk may show only when the buffer is flushed. The flush also lets pread see all the
    // bytes, and an earlier write error takes precedence in the message.
    if (scratchError_ != 0 || std::fflush(scratch_.get()) != 0) {
        error = CannotWrite(path_, scratchError_ ? scratchError_ : errno);
        return false;
    }
    // The pages from the scratch file a piece at a time, then the rest.
    const auto produce = [this](FileContentSink& sink) {
        const int fd = ::fileno(scratch_.get());
        std::string piece(std::min<std::size_t>(written_, CopyPieceSize), '\0');
        for (std::size_t at = 0; at < written_;) {
            const ssize_t n = ::pread(fd, piece.data(), std::min(piece.size(), written_ - at), off_t(at));
            // A read that ends before written_ bytes have been copied fails the whole write
            // instead of passing on a shortened file; a merely short read goes on from where it
            // stopped.
            if (n <= 0 || !sink.Write(std::string_view(piece.data(), std::size_t(n))))
                return false;
            at += std::size_t(n);
        }
        return sink.Write(out_);
    };
    return WriteFileAtomically(path_, produce, error, Flush::No);
}

} // namespace platform
