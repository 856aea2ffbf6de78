/*
 * Keeps a pointer to the current view; while it is null, calls go to a plain BlockView whose
 * methods do nothing.
 */
#include "model/block_view.h"

#include <algorithm>

namespace {

BlockView g_silentView;
BlockView* g_view = nullptr;

} // namespace

void SetBlockView(BlockView* view)
{
    // The view is not owned: pass null before destroying it.
    g_view = view;
}

BlockView& CurrentBlockView()
{
    return g_view ? *g_view : g_silentView;
}

ScrollPlacement CentredScrollPlacement(int frameHeight, int imageHeight, int boxWidth, int imageWidth)
{
    ScrollPlacement p;
    p.top = std::max(20, (frameHeight - imageHeight) / 2);
    p.left = imageWidth < boxWidth ? (boxWidth - imageWidth) / 2 : 10;
    p.verticalRange = imageHeight + 40;
    p.horizontalRange = imageWidth + 20;
    return p;
}
