#pragma once

#include "model/frame.h"

#include <string>

// What the status line is told last, while it lives: it stands in for the
// frame's services.
class StatusLineShown : public FrameServices {
public:
    StatusLineShown() { SetFrame(this); }
    ~StatusLineShown() override { SetFrame(nullptr); }
    void ShowStatusMessage(const std::string& text) override { shown = text; }
    std::string shown;
};
