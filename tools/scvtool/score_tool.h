#pragma once

// What the score-file commands share: message boxes that answer with their
// default buttons and tell what they were asked on the error stream, and
// reading a score the way the program's load begins.

#include "files/score_reader.h"
#include "model/frame.h"
#include "model/recording_boxes.h"

#include <string>

namespace scvtool {

class ToolBoxes {
public:
    ToolBoxes() = default;
    // Prints every recorded text to the error stream.
    ~ToolBoxes();
    RecordingMessageBoxes& boxes() { return boxes_; }

private:
    RecordingMessageBoxes boxes_;
};

// The score made fresh with its page-level stave, then the file read into
// it. False, with the reason on the error stream, when nothing usable was
// read. settings: the program's, which the reading is done with.
bool ReadScoreForTool(Score& score, const FrameSettings& settings, const std::string& fileName,
                      ScoreReadResult& result);

} // namespace scvtool
