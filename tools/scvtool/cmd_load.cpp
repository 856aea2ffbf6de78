// scvtool load: load a score file of any kind through the program's load and
// print what came in, with every message the load showed.
#include "tools/scvtool/commands.h"
#include "tools/scvtool/load_tool.h"

#include "files/binary_format.h"
#include "layout/pagination.h"
#include "model/recording_boxes.h"
#include "model/report_window.h"
#include "model/score.h"
#include "model/systems.h"

#include <algorithm>
#include <cstdio>

namespace scvtool {
namespace {

// Gives the word RunLoad prints in brackets before a message; a value outside the cases falls
// through to "?".
const char* KindName(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Plain: return "plain";
    case MessageKind::Error: return "error";
    case MessageKind::Information: return "information";
    case MessageKind::Warning: return "warning";
    case MessageKind::Question: return "question";
    case MessageKind::WarnOnce: return "warn-once";
    case MessageKind::Input: return "input";
    case MessageKind::Notice: return "notice";
    case MessageKind::Progress: return "progress";
    case MessageKind::ProblemList: return "problems";
    }
    return "?";
}

// Messages on one line each: line breaks shown as "\n".
std::string OneLine(const std::string& text)
{
    // Each carriage return and each line feed is replaced separately, so a CR LF pair shows as two
    // "\n" marks, and one message never spreads over several output lines.
    std::string line;
    for (char c : text) {
        if (c == '\r' || c == '\n')
            line += "\\n";
        else
            line += c;
    }
    return line;
}

// Tests run from particular kinds to the rest: plain text first, then the coded range, then the
// other named kinds. A number that matches none of them is printed as it is, so an unreadable file
// still shows what the load returned.
std::string FileKindText(int kind)
{
    if (kind == fkTextPlain)
        return "text, plain";
    // Kinds of -256 and below carry the key character inside the number; -255 is already outside
    // this range and goes on to the later tests.
    if (kind <= -256)
        return std::string("text, coded with key '") + char(CodecKeyOfFileKind(kind)) + "'";
    if (kind == fkBinary)
        return "older binary";
    if (kind == fkAbcTuneBook)
        return "ABC tune book (not a score)";
    return "unreadable (" + std::to_string(kind) + ")";
}

} // namespace

// Prints the file name and kind even when the load fails, then the score's figures if there is a
// score, then the messages from three sources: the boxes, the flash window and the report.
int RunLoad(FrameSettings& settings, const Args& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: scvtool load FILE\n");
        return 2;
    }
    RecordingMessageBoxes boxes;
    // The flash window and the report are reached through functions and outlive this call, so they
    // are emptied before the load; otherwise older lines would be listed as messages of this file.
    FlashWin().clear();
    Report().Clear("");
    Score score;
    EditSession session;
    const LoadScoreResult result = LoadScoreForTool(score, session, settings, args[0]);

    std::printf("file: %s\n", result.fileName.c_str());
    std::printf("kind: %s\n", FileKindText(result.fileKind).c_str());
    if (result.ok) {
        // Must run before PageCount is printed below, and only for a score that did load.
        UpdatePageCount(score, session);
        std::printf("version: %d%s\n", result.fileVersion, result.converted ? " (converted)" : "");
        std::printf("template: %s\n", result.isTemplate ? "yes" : "no");
        if (result.importerFile)
            std::printf("importer's file: yes\n");
        std::printf("staves: %d\n", int(score.NStaves));
        for (int s = 0; s <= score.NStaves; ++s)
            if (score.Staves[s])
                std::printf("  stave %d: %d objects\n", s, std::min<int>(score.Stave(s).nobj, MaxObjects));
        std::printf("pages: %d\n", int(score.PageCount));
    } else {
        std::printf("not loaded\n");
    }
    // Report lines are listed below but not counted: two boxes, one flash and four report lines
    // give "messages: 3" and seven lines.
    std::printf("messages: %d\n", int(boxes.messages().size() + FlashWin().flashes().size()));
    for (const RecordedMessage& m : boxes.messages())
        std::printf("  [%s] %s\n", KindName(m.kind), OneLine(m.text).c_str());
    for (const std::string& text : FlashWin().flashes())
        std::printf("  [flash] %s\n", OneLine(text).c_str());
    for (const std::string& line : Report().lines())
        std::printf("  [report] %s\n", OneLine(line).c_str());
    // Only the load's own result decides the exit code; error messages shown during a successful
    // load still give 0.
    return result.ok ? 0 : 1;
}

} // namespace scvtool
