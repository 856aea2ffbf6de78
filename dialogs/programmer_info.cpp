/*
 * Collects facts about the build, the screen and the main window and turns them into lines of
 * text. GatherProgrammerInfo reads the live window and settings into a plain value record, and
 * everything after it works from that record alone. From there the values go either to
 * ProgrammerInfo together with the score, or through ProgrammerInformationLines into the read-only
 * memo of the form. The lines are made once, as the form is constructed, so later changes to the
 * window don't show.
 */
#include "dialogs/programmer_info.h"

#include "files/score_writer.h"
#include "model/frame.h"
#include "model/geometry_utils.h"
#include "model/number_utils.h"
#include "model/score.h"
#include "widgets/dialog_look.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

const char* ProgramBuildDate()
{
    // The preprocessor sets this when this source file is compiled, so a build that recompiles
    // only other files keeps the earlier date.
    return __DATE__;
}

std::string BuildToolText()
{
#if defined(__clang__)
    // Clang defines __GNUC__ as well, so it has to be tested first or it would be reported as GCC.
    return "Clang " __clang_version__;
#elif defined(__GNUC__)
    return "GCC " __VERSION__;
#else
    return "an unknown compiler";
#endif
}

ProgrammerInfoValues GatherProgrammerInfo(const QWidget* frame, const FrameSettings& settings)
{
    ProgrammerInfoValues values;
    values.versionText = std::to_string(settings.ProgramVersion[0]) + "." + std::to_string(settings.ProgramVersion[1]);
    values.version = settings.ProgramVersion;
    values.buildDate = ProgramBuildDate();
    // Without a frame, or when the frame has no screen, the primary screen stands in. With no
    // screen at all, the screen values keep what the record was constructed with.
    const QScreen* screen = frame && frame->screen() ? frame->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        // Adding 0.5 before the cast rounds to the nearest whole number: 95.6 becomes 96, where
        // the cast alone would give 95.
        values.screenPixelsPerInch = int(screen->logicalDotsPerInch() + 0.5);
        values.screenWidth = screen->geometry().width();
        values.screenHeight = screen->geometry().height();
        values.screenBitsPerPixel = screen->depth();
    }
    if (frame) {
        // frameGeometry() includes the window's title bar and borders, while width() and height()
        // below leave them out.
        values.mainSize = {frame->frameGeometry().width(), frame->frameGeometry().height()};
        values.mainClientSize = {frame->width(), frame->height()};
    }
    // The interval is turned into milliseconds: 5 gives 300000.
    values.backupIntervalMs = settings.BackupInterval * 60000;
    return values;
}

void ShowProgrammerInfo(const Score& score, const QWidget* frame, const FrameSettings& settings)
{
    ProgrammerInfo(score, GatherProgrammerInfo(frame, settings));
}

std::vector<std::string> ProgrammerInformationLines(const ProgrammerInfoValues& v, const std::string& buildTool)
{
    char version[300];
    std::snprintf(version, sizeof version, "Version %s (%d.%d.%d.%d)", v.versionText.c_str(), v.version[0],
                  v.version[1], v.version[2], v.version[3]);
    return {
        version,
        "File version " + std::to_string(ScoreFileVersion),
        "Score.fileformat " + std::to_string(ScoreFileVersion),
        "Compiled: " + v.buildDate + " by " + buildTool,
        "",
        "256 symbols",
        "Max Fullstring length =" + std::to_string(80),
        "Each object = " + std::to_string(sizeof(TScoreObject)) + " bytes",
        "Each  stave = " + Int64ToCommaStr(0, std::int64_t(sizeof(TStave))) + " bytes.",
        "",
        "Screen ppi=" + std::to_string(v.screenPixelsPerInch) + " and is " + std::to_string(v.screenWidth) + "x" +
            std::to_string(v.screenHeight),
        "",
        "Main = " + PointToStr(v.mainSize),
        "Main.client = " + PointToStr(v.mainClientSize),
        "Bits ppx = " + std::to_string(v.screenBitsPerPixel),
        "Backup=" + std::to_string(v.backupIntervalMs),
    };
}

Tprogrammerinfoform::Tprogrammerinfoform(const ProgrammerInfoValues& values, QWidget* parent) : QDialog(parent)
{
    setObjectName("programmerinfoform");
    setWindowTitle("Programmer Information");
    auto* layout = new QVBoxLayout(this);
    memo1_ = new QPlainTextEdit(this);
    memo1_->setObjectName("Memo1");
    memo1_->setReadOnly(true);
    // Each string becomes a paragraph of its own, so the empty ones show as blank lines between
    // the groups.
    for (const std::string& line : ProgrammerInformationLines(values, BuildToolText()))
        memo1_->appendPlainText(QString::fromStdString(line));
    memo1_->setMinimumSize(420, 300);
    layout->addWidget(memo1_);
    auto* abort = new QPushButton("&Abort", this);
    abort->setObjectName("BitBtn1");
    connect(abort, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(abort, 0, Qt::AlignHCenter);
    ApplyDialogLook(this);
    abort->setFocus();
}
