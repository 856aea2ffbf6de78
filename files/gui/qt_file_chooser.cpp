/*
 * Runs the open and save dialogs on QFileDialog and hands back the chosen path with native
 * separators. Both choosers size the dialog, translate the filter text, settle the starting folder
 * and then wait for the user. The caller's outputs are written only once a file has been accepted.
 * The sizing and folder helpers are free functions, so other dialogs can share them.
 */
#include "files/gui/qt_file_chooser.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLocale>
#include <QScreen>
#include <QStandardPaths>
#include <QStringList>
#include <QTreeView>

#include <algorithm>

void GiveFileDialogRoom(QFileDialog& dialog)
{
    // The wanted size is capped in each direction at nine tenths of the usable screen: 800 by 600
    // gives 720 by 540.
    QSize room(860, 540);
    const QWidget* parent = dialog.parentWidget();
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        room = room.boundedTo(screen->availableGeometry().size() * 0.9);
    dialog.resize(room);
    // The detail columns as wide as their longest usual entries; the name
    // column takes the rest.
    auto* list = dialog.findChild<QTreeView*>();
    // A dialog may have no such list, for instance when the platform draws it; then only the outer
    // size is set.
    if (!list)
        return;
    const QFontMetrics metrics(list->font());
    // Entry k measures column k + 1. The date has two digits for day, month, hour and minute, so
    // it comes out long in the user's locale.
    const QString widest[] = {QStringLiteral("999.99 KiB"), QStringLiteral("plain text document"),
                              QLocale().toString(QDateTime(QDate(2026, 12, 28), QTime(23, 59)), QLocale::ShortFormat)};
    QHeaderView* header = list->header();
    int details = 0;
    for (int column = 1; column <= 3 && column < header->count(); ++column) {
        const int width = metrics.horizontalAdvance(widest[column - 1]) + 3 * metrics.averageCharWidth();
        header->resizeSection(column, width);
        details += width;
    }
    // The name column gets what the details leave, less a quarter of the dialog, but at least a
    // third. At width 860, details of 300 leave 345; details of 400 would leave 245, so 286 is
    // used.
    header->resizeSection(0, std::max(room.width() / 3, room.width() - details - room.width() / 4));
}

QString UsualFileFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Qt may name a documents folder that does not exist, hence the second test.
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

void OpenFileDialogIn(QFileDialog& dialog, const std::string& folder)
{
    // The empty name needs its own test, because QDir takes it as the current directory, which
    // would pass as existing.
    if (!folder.empty() && QDir(QString::fromStdString(folder)).exists()) {
        dialog.setDirectory(QString::fromStdString(folder));
        return;
    }
    dialog.setDirectory(UsualFileFolder());
}

QStringList QtFileNameChooser::NameFilters(const std::string& filter)
{
    const QStringList parts = QString::fromStdString(filter).split(u'|');
    QStringList filters;
    // Parts are taken in pairs, and a last one without a partner is dropped:
    // "Scores|*.scv;*.x|Other" gives just "Scores (*.scv *.x)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        filters << parts[i] + " (" + patterns + ")";
    }
    return filters;
}

QStringList QtFileNameChooser::AnyCaseNameFilters(const std::string& filter)
{
    const QStringList parts = QString::fromStdString(filter).split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        // "*.Scv" becomes "*.Scv *.SCV *.scv", while "*.scv" adds only "*.SCV" and "*.*" stays
        // single. Other mixtures of case are not covered.
        for (const QString& pattern : parts[i + 1].split(u';', Qt::SkipEmptyParts))
            for (const QString& variant : {pattern, pattern.toUpper(), pattern.toLower()})
                if (!patterns.contains(variant))
                    patterns << variant;
        filters << parts[i] + " (" + patterns.join(u' ') + ")";
    }
    return filters;
}

bool QtFileNameChooser::ChooseOpenName(const OpenDialogRequest& request, std::string& chosen)
{
    QFileDialog dialog(parent_, QString::fromStdString(request.title));
    dialog.setObjectName("OpenDialog");
    GiveFileDialogRoom(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
    const QStringList filters = AnyCaseNameFilters(request.filter);
    dialog.setNameFilters(filters);
    // The index counts from 1; one out of range leaves the dialog's own choice of filter.
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
        dialog.selectNameFilter(filters[request.filterIndex - 1]);
    OpenFileDialogIn(dialog, request.initialFolder);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    chosen = QDir::toNativeSeparators(dialog.selectedFiles().first()).toStdString();
    return true;
}

bool QtFileNameChooser::ChooseSaveName(const SaveDialogRequest& request, std::string& chosen, int& filterIndex)
{
    QFileDialog dialog(parent_, QString::fromStdString(request.title));
    GiveFileDialogRoom(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
    const QStringList filters = NameFilters(request.filter);
    dialog.setNameFilters(filters);
    if (!filters.isEmpty())
        dialog.selectNameFilter(filters.first());
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
    OpenFileDialogIn(dialog, request.initialFolder);
    // This follows the choice of the initial folder so that the folder of an absolute preset name
    // wins. A relative name keeps the initial folder, and only its last part is filled in.
    if (!request.fileName.empty()) {
        QFileInfo preset(QString::fromStdString(request.fileName));
        if (preset.isAbsolute())
            dialog.setDirectory(preset.absolutePath());
        dialog.selectFile(preset.fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QString name = dialog.selectedFiles().first();
    // A refusal here looks to the caller just like a cancelled dialog.
    if (request.pathMustExist && !QFileInfo(name).absoluteDir().exists())
        return false;
    chosen = QDir::toNativeSeparators(name).toStdString();
    // The index counts from 1, as in the open request. A filter not found in the list gives -1 + 1
    // = 0, which is raised to 1.
    filterIndex = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
    if (filterIndex < 1)
        filterIndex = 1;
    return true;
}
