#pragma once

// A PDF page's pictures coded with nothing of the other pages, so that
// pages can be coded on worker threads while the next ones are drawn: each
// picture's long straight runs taken out as rectangles, the stamped
// pictures that show whole taken out and placed, the rest fax coded, and
// the page's content put together and deflated. What the document shares
// (object numbers, the stamped pictures' images and forms) is left to it:
// the coding says which stamped pictures and forms the page needs, in the
// order it first needed them, and names the forms on the page (/G0, /G1,
// ..) by their pixels and size, so that the content is the same whatever
// the document holds already.

#include "platform/group4_coder.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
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

// Page content text: a number as the page's content writes it (at most
// four decimals, no trailing zeros), an operator on its own line, and a
// transformation (a b c d e f cm).
void AppendNumber(std::string& out, double value);
void AppendOperator(std::string& out, std::string_view op);
void AppendTransform(std::string& out, double a, double b, double c, double d, double e, double f);

// A picture drawn on a page, with copies of its pixels and of the pictures
// stamped on it, and what coding it made of it. The rows point into the
// copies, each row whole 64-bit words.
struct PdfPagePicture {
    std::string before;   // the page's content before the picture
    std::unique_ptr<std::uint64_t[]> pixels;
    OneBitRows rows;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    int codedWidth = 0;
    int codedHeight = 0;
    std::vector<std::unique_ptr<std::uint64_t[]>> stampPixels;
    StampedPictures stamps;

    // Coded: the picture's rest (the pixels are let go), and what the
    // document must hold for the stamps placed on the page, in the order
    // it first needed them: a stamped picture's image (name < 0), or the
    // form that draws it over width x height coded pixels, named /G<name>
    // on the page. stampKeys holds each needed stamped picture's size and
    // pixels (black 1, the bits past its width white), which name it in
    // the document.
    std::string coded;
    struct StampNeed {
        int picture = 0;
        int width = 0;
        int height = 0;
        int name = -1;
    };
    std::vector<StampNeed> stampNeeds;
    std::vector<std::string> stampKeys;
};

// A copy of the picture drawn over (x, y, width, height) of the page,
// coded to codedWidth x codedHeight pixels, with the pictures stamped on
// it. Throws std::bad_alloc when memory runs out.
PdfPagePicture CopyPicture(const OneBitRows& rows, double x, double y, double width, double height, int codedWidth,
                           int codedHeight, const StampedPictures& stamps);

// A finished page: what the caller drew on it, and once it is coded, its
// content (deflated unless that failed) and whether coding ran out of
// memory. `done` is read and written only under its coders' lock.
struct PdfPageWork {
    int number = 0;
    int width = 0;
    int height = 0;
    int dotsPerInch = 72;
    std::int64_t codingLimit = 0;   // for tests (PdfDocument::SetCodingLimit)
    std::vector<PdfPagePicture> pictures;
    std::string rest;   // the content after the last picture

    std::string contents;
    bool deflated = false;
    bool failed = false;
    bool done = false;
};

// What the page needs of no other page: its pictures coded (picture i
// drawn as /I<i>) and its content, the pieces between and after them put
// together, deflated. Marks the page failed when memory runs out (or its
// coding limit is passed).
void CodePage(PdfPageWork& page);

// The threads that code finished pages, in the order they are given, each
// page whole on one thread. Destroying them waits for the pages being
// coded; those not started are dropped.
class PdfPageCoders {
public:
    // As many threads as could be started, up to `threads`.
    explicit PdfPageCoders(int threads);
    ~PdfPageCoders();
    PdfPageCoders(const PdfPageCoders&) = delete;
    PdfPageCoders& operator=(const PdfPageCoders&) = delete;

    bool Running() const { return !threads_.empty(); }
    void Code(std::shared_ptr<PdfPageWork> page);
    // Whether the page is coded, without waiting; and waiting for it.
    bool Done(const PdfPageWork& page);
    void WaitFor(const PdfPageWork& page);

private:
    void Work();

    std::mutex mutex_;
    std::condition_variable wake_;    // a page to code, or the end
    std::condition_variable coded_;   // a page coded
    std::deque<std::shared_ptr<PdfPageWork>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace platform
