/*
 * Throws a logic_error that names what the view lacks.
 */
#include "window/gui/command_context.h"

#include <stdexcept>

void ScoreView::Missing(const char* what) { throw std::logic_error(std::string("The view has no ") + what); }
