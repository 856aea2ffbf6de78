#pragma once

// A help viewer for tests: installed while it lives, it shows nothing and
// writes down every call as one line ("topic FILE 1000", "contents FILE",
// "index FILE [key]", "close all", "popup X,Y [text] FILE CONTEXT").

#include "model/help.h"

#include <string>
#include <vector>

class RecordingHelpViewer : public HelpViewer {
public:
    RecordingHelpViewer() : previous_(GetHelpViewer()) { SetHelpViewer(this); }
    ~RecordingHelpViewer() override { SetHelpViewer(previous_); }
    RecordingHelpViewer(const RecordingHelpViewer&) = delete;
    RecordingHelpViewer& operator=(const RecordingHelpViewer&) = delete;

    bool ShowTopic(const std::string& file, std::int32_t context) override
    {
        return Record("topic " + file + " " + std::to_string(context));
    }
    bool ShowContents(const std::string& file) override { return Record("contents " + file); }
    bool ShowIndex(const std::string& file, const std::string& keyword) override
    {
        return Record("index " + file + " [" + keyword + "]");
    }
    bool CloseAll() override { return Record("close all"); }
    bool ShowTextPopup(int x, int y, const std::string& text, const std::string& file,
                       std::int32_t context) override
    {
        return Record("popup " + std::to_string(x) + "," + std::to_string(y) + " [" + text + "] " + file + " " +
                      std::to_string(context));
    }
    void PointerPosition(int& x, int& y) override
    {
        x = 40;
        y = 50;
    }
    bool HasNotationGuide() const override { return notationGuide; }

    std::vector<std::string> calls;
    // Whether the guide to good notation is there to show.
    bool notationGuide = false;

private:
    HelpViewer* previous_;
    bool Record(std::string call)
    {
        calls.push_back(std::move(call));
        return true;
    }
};
