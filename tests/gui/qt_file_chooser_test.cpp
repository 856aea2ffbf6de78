/*
 * Checks how the file chooser turns a save request into a Qt file dialog and the user's answer
 * into a file name. ChooseSaveName blocks while its dialog is up, so each test first queues a
 * zero-delay timer that runs inside the dialog's loop, reads its state and then accepts or closes
 * it. The timers write to local variables, which are compared after the call returns.
 */
#include "files/gui/qt_file_chooser.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

namespace {

TEST(QtFileChooser, FiltersInQtForm)
{
    EXPECT_EQ(QtFileNameChooser::NameFilters("Scorvane 6|*.scv"), QStringList{"Scorvane 6 (*.scv)"});
    // Names and patterns alternate between the bars, so four parts make two filters, and the
    // semicolon between patterns becomes a space.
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
        // Given without an extension; the default one is added with its capitals kept, so "Tune"
        // comes back as "Tune.SCV".
        dialog->selectFile(QDir(dir.path()).filePath("Tune"));
        // accept is protected in QFileDialog, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    QtFileNameChooser chooser(nullptr);
    std::string chosen;
    int filterIndex = 0;
    ASSERT_TRUE(chooser.ChooseSaveName(request, chosen, filterIndex));
    EXPECT_EQ(title, "Scorvane File Save");
    EXPECT_EQ(filters, QStringList{"Scorvane 6 (*.scv)"});
    EXPECT_EQ(QString::fromStdString(chosen), QDir(dir.path()).filePath("Tune.SCV"));
    // Filters are counted from 1.
    EXPECT_EQ(filterIndex, 1);

    // Closing the dialog without a choice must give false.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    EXPECT_FALSE(chooser.ChooseSaveName(request, chosen, filterIndex));
}

// A first save with no remembered folder opens in the user's documents
// folder (or home), not in the folder the program was started from; a
// remembered folder that exists is kept. The dialog is wide enough for its
// file list's columns (Qt's own first size is about 620).
TEST(QtFileChooser, DialogsOpenInTheRememberedFolderElseTheUsersDocuments)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString fallback = QDir(documents).exists() ? documents : QDir::homePath();
    // If both folders were the same, the test could not tell the fallback from the start folder.
    ASSERT_NE(QDir(fallback).canonicalPath(), QDir::current().canonicalPath())
        << "the test needs HOME elsewhere than the folder it runs in";
    struct Case {
        std::string folder;
        QString opened;
    } cases[] = {
        {"", fallback},
        {QDir(dir.path()).filePath("gone").toStdString(), fallback},
        {dir.path().toStdString(), dir.path()},
    };
    for (const Case& c : cases) {
        QString opened;
        int width = 0;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            opened = dialog->directory().absolutePath();
            width = dialog->width();
            dialog->close();
        });
        SaveDialogRequest request;
        request.initialFolder = c.folder;
        QtFileNameChooser chooser(nullptr);
        std::string chosen;
        int filterIndex = 0;
        EXPECT_FALSE(chooser.ChooseSaveName(request, chosen, filterIndex));
        // Canonical paths resolve symbolic links, so a temporary folder reached through a link
        // still compares equal.
        EXPECT_EQ(QDir(opened).canonicalPath(), QDir(c.opened).canonicalPath()) << c.folder;
        EXPECT_GE(width, 700);   // the offscreen screen is 800 wide
    }
}

} // namespace
