#include "dialogs/tip_of_the_day.h"
#include "model/frame.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace {

// Every test starts without the template list a frame fills from the
// resource folder when it is first activated: a score window opened for a
// new score afterwards would wait for the template chooser's answer.
class FreshProgramState : public testing::EmptyTestEventListener {
public:
    explicit FreshProgramState(FrameSettings& settings) : settings_(settings) {}

private:
    void OnTestStart(const testing::TestInfo&) override { settings_.TemplateList.clear(); }

    FrameSettings& settings_;
};

} // namespace

int main(int argc, char** argv)
{
    TestEnvironment environment;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The frame's first activation shows the tip of the day: the tests
    // leave it unshown unless they answer it themselves.
    SetTipsFormRunner([](TTipsForm&) {});
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshProgramState(SharedFrameSettings()));
    return RUN_ALL_TESTS();
}
