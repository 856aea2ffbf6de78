// scvtool render: load a score file the way the score window does (named
// staves, pagination, bar numbers) and draw one page as the window draws it:
// the page image on screen, or with --print the print image at three times
// its size.
#include "tools/scvtool/commands.h"
#include "tools/scvtool/score_tool.h"

#include "model/frame.h"
#include "model/score.h"
#include "model/services.h"
#include "render/gui/canvas.h"
#include "render/gui/draw_notes.h"
#include "render/gui/draw_staves.h"
#include "render/gui/text_metrics.h"
#include "window/gui/childwin.h"
#include "window/undo_ring.h"

#include <QApplication>
#include <QImage>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace scvtool {

// Draws through a real TMDIChild window and the program's global state, without showing anything
// to a user. The Qt application, text metrics and drawers are set up before the window exists, and
// the window is gone before the metrics are withdrawn.
int RunRender(const Args& args)
{
    // --print is taken out wherever it stands, so the other three arguments keep their order.
    bool print = false;
    Args rest;
    for (const std::string& a : args) {
        if (a == "--print")
            print = true;
        else
            rest.push_back(a);
    }
    char* end = nullptr;
    // With a wrong argument count end stays null and page is -1, so the test below gives the usage
    // text. Page 0 is accepted.
    const long page = rest.size() == 3 ? std::strtol(rest[1].c_str(), &end, 10) : -1;
    if (rest.size() != 3 || !end || *end != '\0' || page < 0) {
        std::fprintf(stderr, "usage: scvtool render FILE PAGE OUT.png [--print]\n");
        return 2;
    }

    // QApplication picks its platform when constructed, so this has to come first. A platform
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps references to argc and argv, so they are locals that outlive app.
    int argc = 1;
    char name[] = "scvtool";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);

    ToolBoxes boxes;
    QtTextMetrics metrics;
    SetTextMetrics(&metrics);
    InstallStaveDrawers();
    InstallNoteDrawers();
    UndoDepth = 0;
    ResetScore();

    int status = 0;
    {
        // The block destroys the window while the metrics and the application still exist.
        auto window = std::make_unique<TMDIChild>();
        window->SetFileName(rest[0]);
        if (!window->LoadScore()) {
            std::fprintf(stderr, "scvtool: %s: not loaded\n", rest[0].c_str());
            status = 1;
        } else if (page > PageCount) {
            std::fprintf(stderr, "scvtool: %s has %d page%s\n", rest[0].c_str(), int(PageCount),
                         PageCount == 1 ? "" : "s");
            status = 1;
        } else {
            const QImage* image = &window->PageBitmap();
            if (print) {
                // A reference, so the assignment below resizes the window's own image, the one
                // selected by PrintToBitmap, and not a copy. A page image of 800 x 1000 pixels
                // gives a target of 2400 x 3000.
                QImage& target = PrintToBitmap ? window->PrintBitmapImage() : window->PrintImage();
                target = QImage(3 * window->PageBitmap().width(), 3 * window->PageBitmap().height(),
                                QImage::Format_RGB32);
                PrintOffsetX = 0;
                PrintOffsetY = 0;
                // PrintMode is global, so it is on only around this one drawing.
                PrintMode = true;
                window->drawall(int(page));
                PrintMode = false;
                image = &target;
            } else if (page != Frame().CurrentPage()) {
                // The current page's image is used as the load left it; only a different page
                // needs drawing. The image pointer still refers to the window's page bitmap.
                Frame().SetCurrentPage(std::uint16_t(page));
                window->drawall(int(page));
            }
            // The format is named, so a PNG is written whatever extension the output name has.
            if (!image->save(QString::fromStdString(rest[2]), "PNG")) {
                std::fprintf(stderr, "scvtool: cannot write %s\n", rest[2].c_str());
                status = 1;
            } else {
                std::printf("%s: page %ld of %d, %d x %d pixels\n", rest[2].c_str(), page, int(PageCount),
                            image->width(), image->height());
            }
        }
    }
    // metrics is a local variable, and the installed pointer would dangle after the return.
    SetTextMetrics(nullptr);
    return status;
}

} // namespace scvtool
