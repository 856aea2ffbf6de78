#include "model/messages.h"

#include <cstdio>

namespace {
MessageBoxes* g_boxes = nullptr;
} // namespace

void SetMessageBoxes(MessageBoxes* boxes) { g_boxes = boxes; }
MessageBoxes* GetMessageBoxes() { return g_boxes; }

void ShowPlainMessage(const std::string& text)
{
    if (g_boxes)
        g_boxes->Plain(text);
    else
        std::fprintf(stderr, "%s\n", text.c_str());
}
