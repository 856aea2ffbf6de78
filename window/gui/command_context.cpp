#include "window/gui/command_context.h"

#include "render/gui/surface.h"

#include <stdexcept>

DrawSurface ScoreView::PageSurface() { Missing("PageSurface"); }

void ScoreView::Missing(const char* what) { throw std::logic_error(std::string("The view has no ") + what); }
