/*
 * Keeps one program-wide set of mode hooks; SetModeHooks replaces the whole set, empty members
 * included.
 */
#include "window/gui/mode_hooks.h"

#include <utility>

namespace {
namespace mode_hooks_detail {

TModeHooks g_modeHooks;

} // namespace mode_hooks_detail
} // namespace

void SetModeHooks(TModeHooks hooks) { mode_hooks_detail::g_modeHooks = std::move(hooks); }
const TModeHooks& ModeHooks() { return mode_hooks_detail::g_modeHooks; }
