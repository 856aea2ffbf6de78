/*
 * Turns the calls of a QPainter into paths and pictures of a PDF document. The sheet is the paint
 * device Qt sees, and it passes the work on to its engine, which owns the document and keeps the
 * last reported pen, brush and transformation and the first error. The order is Start (or the
 * painter's begin, which then starts the document itself), drawing, NewPage between sheets, and
 * end, which finishes the document. Shapes run through Begin, the path calls and PaintAndRestore;
 * pictures go through drawImage, which reduces them to one bit a pixel and adds the recorded
 * glyphs.
 */
#include "render/gui/pdf_sheet.h"

#include "platform/pdf_document.h"
#include "render/glyph_cells.h"
#include "render/gui/banded_print.h"
#include "render/gui/file_name_text.h"
#include "render/gui/surface.h"

#include <QPaintEngine>
#include <QPainterPath>
#include <QPixmap>
#include <QPrinter>

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

// The painter's calls turned into the document's paths and pictures. The
// painter hands everything over untransformed (all features are claimed),
// so each call is drawn under the painter's transformation.
class PdfSheetEngine : public QPaintEngine {
public:
    PdfSheetEngine(std::string path, std::string title, QSize sheet, int dotsPerInch)
        : QPaintEngine(QPaintEngine::AllFeatures), path_(std::move(path)), title_(std::move(title)),
          sheet_(sheet), dotsPerInch_(dotsPerInch)
    {
    }

    const std::string& Error() const { return error_; }

    void StampWithNextPicture(const TPlacedGlyphs* glyphs) { glyphs_ = glyphs; }

    void NewPage()
    {
        // Without an active painter this does nothing. The first page is opened by begin, so
        // NewPage belongs between pages and not before the first.
        if (isActive())
            document_.BeginPage(sheet_.width(), sheet_.height(), dotsPerInch_);
    }

    bool Start()
    {
        // An error left from an earlier run is dropped here, so the sheet can be started again
        // after a failure.
        error_.clear();
        started_ = document_.Start(path_, title_, error_);
        return started_;
    }

    bool begin(QPaintDevice*) override
    {
        // A document already started by Start is taken as it is; starting it twice would begin the
        // file again. Returning false makes the painter's own begin fail.
        if (!started_ && !Start())
            return false;
        document_.BeginPage(sheet_.width(), sheet_.height(), dotsPerInch_);
        return true;
    }

    bool end() override
    {
        // Cleared so that the next painter on this sheet starts a new document instead of drawing
        // into the finished one.
        started_ = false;
        std::string error;
        // Finish stands first in the condition, so it runs even when an error is already recorded.
        // Its own error is kept only if there was none before, because the first failure explains
        // the later ones.
        if (!document_.Finish(error) && error_.empty())
            error_ = error;
        return error_.empty();
    }

    void updateState(const QPaintEngineState& state) override
    {
        // Qt reports just what has changed, so each part is copied when its flag is set and
        // otherwise keeps its last value for the calls that follow.
        const DirtyFlags dirty = state.state();
        if (dirty & DirtyPen)
            pen_ = state.pen();
        if (dirty & DirtyBrush)
            brush_ = state.brush();
        if (dirty & DirtyTransform)
            transform_ = state.transform();
    }

    using QPaintEngine::drawEllipse;
    using QPaintEngine::drawLines;
    using QPaintEngine::drawPolygon;
    using QPaintEngine::drawRects;

    void drawPath(const QPainterPath& path) override
    {
        // Begin saves the document's state and PaintAndRestore brings it back, so the two must
        // stay paired, with nothing but path calls between them.
        Begin(true);
        AddPath(path);
        PaintAndRestore(path.fillRule() == Qt::OddEvenFill, true);
    }

    void drawLines(const QLineF* lines, int count) override
    {
        // A line has no inside to fill, so without a pen there is nothing to draw. Returning
        // before Begin leaves no saved state behind.
        if (pen_.style() == Qt::NoPen)
            return;
        Begin(false);
        for (int i = 0; i < count; ++i) {
            document_.MoveTo(lines[i].x1(), lines[i].y1());
            document_.LineTo(lines[i].x2(), lines[i].y2());
        }
        PaintAndRestore(false, false);
    }

    void drawRects(const QRectF* rects, int count) override
    {
        // The rectangles form one path painted by the non-zero rule: where two wound the same way
        // overlap, the area stays filled, while even-odd would leave a hole.
        Begin(true);
        for (int i = 0; i < count; ++i)
            document_.Rectangle(rects[i].x(), rects[i].y(), rects[i].width(), rects[i].height());
        PaintAndRestore(false, true);
    }

    void drawEllipse(const QRectF& rect) override
    {
        QPainterPath path;
        path.addEllipse(rect);
        drawPath(path);
    }

    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        if (count < 1)
            return;
        // A polyline stays open and unfilled. The other modes are closed and may be filled, and of
        // these OddEvenMode alone uses the even-odd rule.
        const bool closed = mode != PolylineMode;
        Begin(closed);
        document_.MoveTo(points[0].x(), points[0].y());
        for (int i = 1; i < count; ++i)
            document_.LineTo(points[i].x(), points[i].y());
        if (closed)
            document_.ClosePath();
        PaintAndRestore(mode == OddEvenMode, closed);
    }

    void drawPixmap(const QRectF& rect, const QPixmap& pixmap, const QRectF& source) override
    {
        drawImage(rect, pixmap.toImage(), source, Qt::AutoColor);
    }

    // A picture goes in as one bit a pixel, black where it is darker than
    // middle grey, painted in the pen's colour (as a printer paints a
    // one-bit picture). The document copies the picture and the glyphs'
    // pictures and codes them later: nothing here needs to outlive the
    // call.
    void drawImage(const QRectF& rect, const QImage& image, const QRectF& source,
                   Qt::ImageConversionFlags) override
    {
        if (image.isNull() || rect.isEmpty())
            return;
        // The source is widened to whole pixels, then cut to the image, since QImage::copy would
        // fill pixels beyond its edge with zeros.
        const QRect part = source.toAlignedRect() & image.rect();
        const QImage oneBit = OneBitImage(part == image.rect() ? image : image.copy(part));
        if (oneBit.isNull()) {
            Fail("The page's picture could not be made");
            return;
        }
        platform::OneBitRows rows;
        rows.first = oneBit.constBits();
        rows.stride = oneBit.bytesPerLine();
        rows.width = oneBit.width();
        rows.height = oneBit.height();
        // Set bits are white in this picture, the opposite of the glyph pictures from PackedInk,
        // where set bits are ink.
        rows.whiteBit = 1;
        // Sampled onto the sheet's dots, as a printer prints it, unless it
        // is turned.
        int codedWidth = rows.width;
        int codedHeight = rows.height;
        // Up to a plain scale, m11 and m22 are the scale factors: a target 500 wide with m11 = 2
        // is coded 1000 dots wide. The absolute value allows for mirroring, and the minimum of 1
        // keeps a tiny picture from vanishing. When turned, those two numbers no longer give the
        // size, so the picture keeps its own pixel count.
        if (transform_.type() <= QTransform::TxScale) {
            codedWidth = std::max(1, qRound(std::abs(rect.width() * transform_.m11())));
            codedHeight = std::max(1, qRound(std::abs(rect.height() * transform_.m22())));
        }
        platform::StampedPictures stamps;
        // The recorded places are not shifted for a cut-out part, so the glyphs are used only when
        // the whole picture is drawn.
        if (glyphs_ && part == image.rect())
            StampedGlyphs(*glyphs_, stamps);
        document_.SaveState();
        Transform();
        const QColor colour = pen_.color();
        // An image mask is painted in the fill colour, so the pen's colour is set as the fill
        // here; the brush plays no part.
        document_.FillColour(colour.redF(), colour.greenF(), colour.blueF());
        // A failure is recorded without returning, so that RestoreState still matches SaveState.
        if (!document_.DrawImageMask(rows, rect.x(), rect.y(), rect.width(), rect.height(), codedWidth, codedHeight,
                                     stamps))
            Fail("The page's picture could not be kept for the PDF: there is not enough memory");
        document_.RestoreState();
    }

    Type type() const override { return QPaintEngine::User; }

private:
    // The glyphs' pictures, each cut to its ink and packed one bit a pixel
    // (black 1), and their copies.
    void StampedGlyphs(const TPlacedGlyphs& glyphs, platform::StampedPictures& stamps)
    {
        // Maps a cell's address to the index of its picture, so a glyph copied many times is
        // packed once.
        std::unordered_map<const glyphs::GlyphCell*, int> known;
        std::vector<QPoint> corners;   // of each picture's ink in its cell
        // The rows in stamps merely point into these buffers, so they must live until
        // DrawImageMask has returned. Those of the previous picture are released here.
        pixels_.clear();
        for (const TPlacedGlyphs::Copy& copy : glyphs.copies) {
            if (!copy.cell)
                continue;
            // The index is the size before the new picture is pushed, which is the place it is
            // about to take. A cell without ink gets an entry too, keeping pictures and corners in
            // step.
            auto [found, added] = known.try_emplace(copy.cell, int(stamps.pictures.size()));
            if (added) {
                QPoint corner;
                stamps.pictures.push_back(PackedInk(*copy.cell, corner));
                corners.push_back(corner);
            }
            const QPoint ink = corners[std::size_t(found->second)];
            // Moves the place from the cell's corner to the ink's: a cell copied to (100, 50)
            // whose ink begins at (2, 3) is placed at (102, 53).
            stamps.uses.push_back({found->second, copy.at.x() + ink.x(), copy.at.y() + ink.y()});
        }
    }

    // The cell's ink cut to its box and packed one bit a pixel (black 1),
    // the pixels kept in pixels_, and the box's corner in the cell; no
    // picture when it has no ink. Found from the cell's runs of ink when it
    // has them, else from its bits.
    platform::OneBitRows PackedInk(const glyphs::GlyphCell& cell, QPoint& corner)
    {
        // The box starts inside out, so the first ink found sets all its sides; if none is found,
        // right stays below left.
        int left = cell.width, right = -1, top = cell.height, bottom = -1;
        const bool runs = cell.HasRuns();
        for (int y = 0; y < cell.height; ++y) {
            if (runs) {
                // Row y owns the runs from rowRuns[y] up to but not including rowRuns[y + 1], so
                // rowRuns needs one entry more than there are rows.
                const std::uint32_t first = cell.rowRuns[std::size_t(y)];
                const std::uint32_t end = cell.rowRuns[std::size_t(y) + 1];
                if (first == end)
                    continue;
                // Relies on a row's runs being in order from left to right, with to one past the
                // last ink pixel: runs 3 to 5 and 8 to 12 give left 3 and right 11.
                left = std::min<int>(left, cell.runs[first].from);
                right = std::max<int>(right, cell.runs[end - 1].to - 1);
                top = std::min(top, y);
                bottom = y;
                continue;
            }
            for (int x = 0; x < cell.width; ++x)
                if (cell.bits[std::size_t(y * cell.width + x)]) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        }
        corner = QPoint(left, top);
        platform::OneBitRows rows;
        rows.whiteBit = 0;
        if (right < left)
            return rows;
        rows.width = right - left + 1;
        rows.height = bottom - top + 1;
        // Rounded up to whole bytes: ink 10 pixels wide takes 2 bytes a row.
        rows.stride = (rows.width + 7) / 8;
        // make_unique sets the array to zero, so only ink bits need writing.
        auto packed = std::make_unique<std::uint8_t[]>(std::size_t(rows.stride * rows.height));
        for (int y = 0; y < rows.height; ++y) {
            std::uint8_t* row = packed.get() + std::size_t(y * rows.stride);
            // The leftmost pixel is the highest bit of its byte: 10 pixels from the left edge is
            // byte 1, mask 0x20.
            auto ink = [row, left](int x) { row[(x - left) / 8] |= std::uint8_t(0x80 >> ((x - left) % 8)); };
            if (runs) {
                for (std::uint32_t r = cell.rowRuns[std::size_t(top + y)]; r < cell.rowRuns[std::size_t(top + y) + 1];
                     ++r)
                    for (int x = cell.runs[r].from; x < cell.runs[r].to; ++x)
                        ink(x);
                continue;
            }
            for (int x = left; x <= right; ++x)
                if (cell.bits[std::size_t((top + y) * cell.width + x)])
                    ink(x);
        }
        // Taken before the buffer changes owner; moving the unique_ptr leaves the bytes where they
        // are, so the pointer stays valid.
        rows.first = packed.get();
        pixels_.push_back(std::move(packed));
        return rows;
    }

    void Fail(const std::string& why)
    {
        // Keeps the first reason, so later failures caused by it do not hide it.
        if (error_.empty())
            error_ = why;
    }

    void Transform()
    {
        if (!transform_.isIdentity())
            document_.Transform(transform_.m11(), transform_.m12(), transform_.m21(), transform_.m22(),
                                transform_.dx(), transform_.dy());
    }

    // The state of one call: the transformation, the pen and (for shapes
    // that can be filled) the brush.
    void Begin(bool fillable)
    {
        // Saved before the transformation and colours are set, so they hold for this call alone.
        // They must also come before the path, since PDF allows no change of state between
        // building a path and painting it.
        document_.SaveState();
        Transform();
        if (pen_.style() != Qt::NoPen) {
            const QColor colour = pen_.color();
            document_.StrokeColour(colour.redF(), colour.greenF(), colour.blueF());
            using End = platform::PdfDocument::LineEnd;
            using Join = platform::PdfDocument::LineJoin;
            const End end = pen_.capStyle() == Qt::RoundCap    ? End::Round
                            : pen_.capStyle() == Qt::SquareCap ? End::Square
                                                               : End::Flat;
            const Join join = pen_.joinStyle() == Qt::RoundJoin   ? Join::Round
                              : pen_.joinStyle() == Qt::BevelJoin ? Join::Bevel
                                                                  : Join::Mitre;
            document_.LineStyle(pen_.widthF(), end, join);
        }
        // The same test as in PaintAndRestore: a fill colour is set exactly when the shape will be
        // filled.
        if (fillable && brush_.style() != Qt::NoBrush) {
            const QColor colour = brush_.color();
            document_.FillColour(colour.redF(), colour.greenF(), colour.blueF());
        }
    }

    void AddPath(const QPainterPath& path)
    {
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element& e = path.elementAt(i);
            if (e.isMoveTo()) {
                document_.MoveTo(e.x, e.y);
            } else if (e.isLineTo()) {
                // A cubic curve takes three elements, the first control point here and then the
                // second and the end point. The length test stops a cut-off curve from being read
                // past the end, and i skips the two elements used.
                document_.LineTo(e.x, e.y);
            } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
                const QPainterPath::Element& c2 = path.elementAt(i + 1);
                const QPainterPath::Element& to = path.elementAt(i + 2);
                document_.CurveTo(e.x, e.y, c2.x, c2.y, to.x, to.y);
                i += 2;
            }
        }
    }

    void PaintAndRestore(bool evenOdd, bool fillable)
    {
        using Paint = platform::PdfDocument::Paint;
        const bool stroke = pen_.style() != Qt::NoPen;
        const bool fill = fillable && brush_.style() != Qt::NoBrush;
        Paint paint = Paint::Nothing;
        if (fill && stroke)
            paint = evenOdd ? Paint::FillEvenOddAndStroke : Paint::FillAndStroke;
        else if (fill)
            paint = evenOdd ? Paint::FillEvenOdd : Paint::Fill;
        else if (stroke)
            paint = Paint::Stroke;
        // Called even with Nothing, because a PDF path once begun has to be ended before the state
        // is restored.
        document_.PaintPath(paint);
        document_.RestoreState();
    }

    platform::PdfDocument document_;
    std::string path_;
    std::string title_;
    QSize sheet_;
    int dotsPerInch_;
    std::string error_;
    bool started_ = false;   // the document started before a painter began
    QPen pen_;
    QBrush brush_;
    QTransform transform_;
    const TPlacedGlyphs* glyphs_ = nullptr;
    std::vector<std::unique_ptr<std::uint8_t[]>> pixels_;
};

// The resolution is a divisor in metric, so zero or less becomes 72. The engine is built last
// because it is given the corrected value and takes over the path string, which path_ has copied
// by then.
TPdfSheet::TPdfSheet(std::string path, std::string title, QSize sheetDots, int dotsPerInch)
    : path_(path), sheet_(sheetDots), dotsPerInch_(dotsPerInch > 0 ? dotsPerInch : 72),
      engine_(std::make_unique<PdfSheetEngine>(std::move(path), std::move(title), sheetDots, dotsPerInch_))
{
}

// Defined here, where PdfSheetEngine is complete, as the unique_ptr needs to delete it.
TPdfSheet::~TPdfSheet() = default;

QPaintEngine* TPdfSheet::paintEngine() const { return engine_.get(); }

bool TPdfSheet::Start() { return engine_->Start(); }

void TPdfSheet::NewPage() { engine_->NewPage(); }

void TPdfSheet::StampWithNextPicture(const TPlacedGlyphs* glyphs) { engine_->StampWithNextPicture(glyphs); }

const std::string& TPdfSheet::Error() const { return engine_->Error(); }

int TPdfSheet::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth: return sheet_.width();
    case PdmHeight: return sheet_.height();
    // Whole millimetres, cut off and not rounded: 2480 dots at 300 per inch are 209.97 mm and give
    // 209.
    case PdmWidthMM: return int(sheet_.width() * 25.4 / dotsPerInch_);
    case PdmHeightMM: return int(sheet_.height() * 25.4 / dotsPerInch_);
    case PdmNumColors: return INT_MAX;
    case PdmDepth: return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY: return dotsPerInch_;
    case PdmDevicePixelRatio: return 1;
    case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
    default: return 0;
    }
}

std::unique_ptr<TPdfSheet> PdfSheetFor(const QPrinter& printer, QSize sheetDots)
{
    // The PDF format alone is not enough: without a file name there is no path to write to, and
    // the caller gets null as for paper.
    if (printer.outputFormat() != QPrinter::PdfFormat || printer.outputFileName().isEmpty())
        return nullptr;
    return std::make_unique<TPdfSheet>(FileNameBytes(printer.outputFileName()), printer.docName().toStdString(),
                                       sheetDots, printer.resolution());
}
