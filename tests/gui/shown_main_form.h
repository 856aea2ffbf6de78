#pragma once

// The program's frame window made, shown offscreen at 900 x 700, through its
// first activation (started with the command line given) and active, so
// that menus and shortcuts reach it.

#include "app/main_form.h"

#include <gtest/gtest.h>

#include <QTest>

#include <string>
#include <vector>

inline TMainForm* NewShownMainForm(const std::vector<std::string>& commandLine = {})
{
    auto* frame = new TMainForm;
    frame->SetCommandLine(commandLine);
    frame->resize(900, 700);
    frame->show();
    frame->FormActivate();
    frame->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(frame, 60000));
    return frame;
}
