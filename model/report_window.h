#pragma once

// The two small windows that file repairs and the programmer's dumps speak
// through: the plain-text report window, which is filled line by line and
// then shown modally, and the information flash, a short notice that
// closes itself. The program installs its windows; without them (tests,
// scvtool) the defaults below only keep what they were given, so that
// tests can read it back.

#include <functional>
#include <string>
#include <vector>

class ReportWindow {
public:
    virtual ~ReportWindow() = default;

    // Empties the window and sets its caption.
    virtual void Clear(const std::string& caption)
    {
        caption_ = caption;
        lines_.clear();
    }
    virtual void AddLine(const std::string& text) { lines_.push_back(text); }
    // A fixed-pitch font (true) or a variable-pitch one.
    virtual void SetFixedPitch(bool fixed) { fixedPitch_ = fixed; }
    virtual void SetFontSize(int size) { fontSize_ = size; }
    // Shows the window modally.
    virtual void ShowModal() { ++shown_; }

    const std::string& caption() const { return caption_; }
    const std::vector<std::string>& lines() const { return lines_; }
    bool fixedPitch() const { return fixedPitch_; }
    int fontSize() const { return fontSize_; }
    // How often the window was shown.
    int shown() const { return shown_; }

private:
    std::string caption_;
    std::vector<std::string> lines_;
    bool fixedPitch_ = true;
    int fontSize_ = 10;
    int shown_ = 0;
};

// Installs the program's report window; nullptr puts back the default.
void SetReportWindow(ReportWindow* window);
// Installs a maker of the program's report window instead, called by the
// first Report() after it: the window is built when first wanted rather than
// at the program's start. Its result stays installed as SetReportWindow
// would install it.
void SetReportWindowMaker(std::function<ReportWindow*()> make);
ReportWindow& Report();

class FlashWindow {
public:
    virtual ~FlashWindow() = default;
    // Shows the text and closes by itself after a few seconds.
    virtual void Flash(const std::string& text) { flashes_.push_back(text); }

    // Every text flashed, in order.
    const std::vector<std::string>& flashes() const { return flashes_; }
    void clear() { flashes_.clear(); }

private:
    std::vector<std::string> flashes_;
};

// Installs the program's information flash; nullptr puts back the default.
void SetFlashWindow(FlashWindow* window);
FlashWindow& FlashWin();
void Flash(const std::string& text);
