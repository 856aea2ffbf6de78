#include "model/frame.h"

namespace {
FrameServices g_nullFrame;
FrameServices* g_frame = nullptr;
} // namespace

void SetFrame(FrameServices* frame) { g_frame = frame; }
FrameServices& Frame() { return g_frame ? *g_frame : g_nullFrame; }

std::uint8_t MeasureUnits = 0;
TPageRecord DefaultPageRecord;
double DefaultStaveSize = 0;
bool BackupsOn = true;
bool TemplatesOn = true;
std::string CreatorName;
std::string EditionText;
std::array<std::uint16_t, 4> ProgramVersion = {6, 0, 0, 1};
bool ScoreWindowExists = false;
int ScreenPixelsPerInch = 96;
TFont DefaultTextFont{"Arial", 12, 0, 1};
std::vector<std::string> TemplateList;
std::uint8_t Spacing = 3;
std::vector<std::string> TempoWords;
