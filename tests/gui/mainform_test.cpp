/*
 * Stores a form colour in the settings, then builds the main form and checks its caption, colour
 * and texture.
 */
#include "app/mainform.h"
#include "app/programvalues.h"
#include "model/settings.h"

#include <gtest/gtest.h>

TEST(MainForm, FrameIsCaptionedAndTakesItsColourFromTheSettings)
{
    OpenSettings(SettingsKey, 0);
    WriteSettingString("Form", "Colour", "$102030");
    CloseSettings();
    {
        TMainForm frame;
        EXPECT_EQ(frame.windowTitle().toStdString(), "Scorvane 6");
        // The stored text "$102030" is read as hexadecimal, giving 0x102030.
        EXPECT_EQ(FrameColour, Colour(0x102030));
        EXPECT_FALSE(DialogTexture.isNull());
    }
    EraseAllSettings(SettingsKey);
}
