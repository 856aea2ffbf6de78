#include "files/gui/qt_file_chooser.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

namespace {

TEST(QtFileChooser, FiltersInQtForm)
{
    EXPECT_EQ(QtFileNameChooser::NameFilters("Scorvane 6|*.scv"), QStringList{"Scorvane 6 (*.scv)"});
    EXPECT_EQ(QtFileNameChooser::NameFilters("A|*.a;*.b|B|*.c"), (QStringList{"A (*.a *.b)", "B (*.c)"}));
    EXPECT_TRUE(QtFileNameChooser::NameFilters("").isEmpty());
}

TEST(QtFileChooser, SaveDialogShowsTheRequestAndGivesTheName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SaveDialogRequest request;
    request.title = "Scorvane File Save";
    request.defaultExtension = "SCV";
    request.filter = "Scorvane 6|*.scv";
    request.fileName = QDir(dir.path()).filePath("Song.SCV").toStdString();

    QString title;
    QStringList filters;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        filters = dialog->nameFilters();
        dialog->selectFile(QDir(dir.path()).filePath("Tune"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    QtFileNameChooser chooser(nullptr);
    std::string chosen;
    int filterIndex = 0;
    ASSERT_TRUE(chooser.ChooseSaveName(request, chosen, filterIndex));
    EXPECT_EQ(title, "Scorvane File Save");
    EXPECT_EQ(filters, QStringList{"Scorvane 6 (*.scv)"});
    EXPECT_EQ(QString::fromStdString(chosen), QDir(dir.path()).filePath("Tune.SCV"));
    EXPECT_EQ(filterIndex, 1);

    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    EXPECT_FALSE(chooser.ChooseSaveName(request, chosen, filterIndex));
}

} // namespace
