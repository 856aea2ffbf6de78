#include "gui/golden_image.h"

#include "model/frame.h"
#include "model/score.h"
#include "platform/paths.h"
#include "render/gui/canvas.h"
#include "render/gui/surface.h"
#include "render/gui/page_image.h"
#include "window/gui/page_render.h"
#include "window/gui/score_window.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QRect>
#include <QString>

#include <algorithm>
#include <cstdlib>

namespace fs = std::filesystem;

namespace {

// Two pixels differ when a channel differs by more than a faint shade, so
// that a change of anti-aliasing in the stave labels alone does not count.
constexpr int kShadeTolerance = 8;

bool Differs(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) > kShadeTolerance || std::abs(qGreen(a) - qGreen(b)) > kShadeTolerance
           || std::abs(qBlue(a) - qBlue(b)) > kShadeTolerance;
}

bool IsPaper(QRgb c) { return (c & 0xFFFFFF) == 0xFFFFFF; }

struct Comparison {
    long differing = 0;
    long inked = 0;   // pixels that carry ink in either image
    QRect box;        // bounding box of the differences
    QImage picture;   // the golden faint, the differences in colour
};

// Both images the same size. The picture shows the golden page in light
// grey, ink that is new in red, ink that went missing in blue and ink that
// changed colour in magenta.
Comparison Compare(const QImage& golden, const QImage& actual)
{
    Comparison c;
    c.picture = QImage(golden.size(), QImage::Format_RGB32);
    for (int y = 0; y < golden.height(); ++y) {
        const QRgb* g = reinterpret_cast<const QRgb*>(golden.constScanLine(y));
        const QRgb* a = reinterpret_cast<const QRgb*>(actual.constScanLine(y));
        QRgb* out = reinterpret_cast<QRgb*>(c.picture.scanLine(y));
        for (int x = 0; x < golden.width(); ++x) {
            const bool goldenInk = !IsPaper(g[x]);
            const bool actualInk = !IsPaper(a[x]);
            if (goldenInk || actualInk)
                ++c.inked;
            if (!Differs(g[x], a[x])) {
                out[x] = goldenInk ? qRgb(200, 200, 200) : qRgb(255, 255, 255);
                continue;
            }
            ++c.differing;
            c.box |= QRect(x, y, 1, 1);
            out[x] = !goldenInk ? qRgb(230, 0, 0) : !actualInk ? qRgb(0, 0, 230) : qRgb(200, 0, 200);
        }
    }
    return c;
}

} // namespace

fs::path GoldenOutputFolder() { return fs::path(platform::ProgramFolder()) / "golden_output"; }

bool RenewingGolden()
{
    const char* renew = std::getenv("SCORVANE_RENEW_GOLDEN");
    return renew && std::string(renew) == "1";
}

void ExpectPageMatchesGolden(const QImage& drawn, const fs::path& goldenFile, const std::string& name)
{
    const QImage actual = drawn.convertToFormat(QImage::Format_RGB32);
    if (RenewingGolden()) {
        fs::create_directories(goldenFile.parent_path());
        ASSERT_TRUE(actual.save(QString::fromStdString(goldenFile.string()), "PNG")) << goldenFile;
        GTEST_SKIP() << "renewed " << goldenFile.string();
    }

    QImage golden;
    ASSERT_TRUE(golden.load(QString::fromStdString(goldenFile.string()), "PNG"))
        << goldenFile << " cannot be read; SCORVANE_RENEW_GOLDEN=1 writes it";
    golden = golden.convertToFormat(QImage::Format_RGB32);

    const fs::path outputFolder = GoldenOutputFolder();
    const fs::path actualFile = outputFolder / (name + ".actual.png");
    const fs::path diffFile = outputFolder / (name + ".diff.png");
    std::error_code ec;
    fs::remove(actualFile, ec);
    fs::remove(diffFile, ec);
    const auto writeActual = [&] {
        fs::create_directories(outputFolder);
        actual.save(QString::fromStdString(actualFile.string()), "PNG");
    };

    if (actual.size() != golden.size()) {
        writeActual();
        FAIL() << name << ": drawn " << actual.width() << " x " << actual.height() << ", golden "
               << golden.width() << " x " << golden.height() << "\n  actual: " << actualFile.string();
    }

    const Comparison c = Compare(golden, actual);
    // Within a thousandth of the page's ink: a lost note head or a glyph
    // moved by a pixel is well beyond it.
    const long allowed = std::max(4L, c.inked / 1000);
    if (c.differing > allowed) {
        writeActual();
        c.picture.save(QString::fromStdString(diffFile.string()), "PNG");
        ADD_FAILURE() << name << ": " << c.differing << " pixels differ (at most " << allowed << " of "
                      << c.inked << " inked), within x " << c.box.left() << ".." << c.box.right() << ", y "
                      << c.box.top() << ".." << c.box.bottom() << "\n  actual: " << actualFile.string()
                      << "\n  differences (red new, blue missing, magenta recoloured): " << diffFile.string();
    }
}

void ResetDrawingState()
{
    SetScoreWindowHooks({});
    SetPageDrawingHooks({});
    SetPageImageAllocationLimit(0);
    PrintToBitmap = 0;
}
