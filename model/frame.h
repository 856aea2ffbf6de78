#pragma once

// What the model asks of the program's frame window, and the program-wide
// values the frame keeps for the whole run. The frame installs its
// implementation; without one, every call does nothing and the queries answer
// as for a frame showing page 1.

#include "model/score.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class FrameServices {
public:
    virtual ~FrameServices() = default;
    // The page the score window shows, 1-based.
    virtual std::uint16_t CurrentPage() { return currentPage_; }
    // Shows and selects that page's tab (rebuilding the tabs when the page
    // count changed) and remembers it as the page shown.
    virtual void SetCurrentPage(std::uint16_t page) { currentPage_ = page; }
    virtual void BuildPageTabs(std::uint16_t /*pageCount*/) {}
    // Refreshes the status line for the current stave / the mode text.
    virtual void ShowStaveInfo() {}
    virtual void ShowModeText() {}
    virtual void AddToHistoryList(const std::string& /*fileName*/) {}
    // The status field that shows small values such as a curve's angle.
    virtual void SetStatusDefaults(const std::string& /*text*/) {}

private:
    std::uint16_t currentPage_ = 1;
};

void SetFrame(FrameServices* frame);
FrameServices& Frame();

// Program-wide values kept by the frame.
extern std::uint8_t MeasureUnits;            // 0 inches, 1 millimetres
extern TPageRecord DefaultPageRecord;
extern double DefaultStaveSize;
extern bool BackupsOn;                        // setting "Backups"
extern bool TemplatesOn;                      // setting "Templates"
extern std::string CreatorName;
extern std::string EditionText;
extern std::array<std::uint16_t, 4> ProgramVersion;
extern bool ScoreWindowExists;
extern int ScreenPixelsPerInch;
// The default font of new texts; the score writer's font 0 when the score
// has no bar-number font.
extern TFont DefaultTextFont;
// The template list: one line per template, its title padded or cut to 80
// characters followed by its file name.
extern std::vector<std::string> TemplateList;

// Setting "Spacing" of section Defaults: the spacing new scores start with.
extern std::uint8_t Spacing;
// The tempo words, "Allegro =     140", filled at start-up (LoadTempoWords).
extern std::vector<std::string> TempoWords;
