#pragma once

// The programmer information over the running program's windows: the plain
// box of the score window's programmer command and the frame's hidden
// "Programmer Information" window.

#include "model/debug_options.h"

#include <QDialog>

#include <string>

class QPlainTextEdit;
class QWidget;
struct FrameSettings;

// The date the program was built.
const char* ProgramBuildDate();
// The compiler that built it.
std::string BuildToolText();

// The values the information shows, read from the frame window and its
// screen, and the program's version and automatic-save interval from the
// frame's settings.
ProgrammerInfoValues GatherProgrammerInfo(const QWidget* frame, const FrameSettings& settings);
void ShowProgrammerInfo(const Score& score, const QWidget* frame, const FrameSettings& settings);

// The lines of the programmer information window, one a line.
std::vector<std::string> ProgrammerInformationLines(const ProgrammerInfoValues& values,
                                                    const std::string& buildTool);

// "Programmer Information": the build, the record sizes, the screen and the
// frame in a read-only memo.
class Tprogrammerinfoform : public QDialog {
    Q_OBJECT
public:
    Tprogrammerinfoform(const ProgrammerInfoValues& values, QWidget* parent = nullptr);
    QPlainTextEdit* Memo() const { return memo1_; }

private:
    QPlainTextEdit* memo1_ = nullptr;
};
