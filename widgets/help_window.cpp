/*
 * Answers help requests from folders of HTML pages, with one browser window for each folder. The
 * viewer turns a help file's name into its folder, refuses a folder without index.html, finds or
 * makes the window in its map and hands it the page to show. Windows delete themselves when
 * closed, so the map holds guarded pointers and an entry may be null. Popup texts take another
 * path: they are passed in or read from a plain topics file, and go to the help balloon.
 */
#include "widgets/help_window.h"

#include "widgets/popup_help.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextStream>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const char* const HelpCaption = "Scorvane 6 Help";

// The folder of a help file's pages: its name without the extension.
QString FolderOf(const std::string& file) { return QString::fromStdString(ChangeFileExt(file, "")); }

} // namespace

THelpWindow::THelpWindow(const QString& folder) : QWidget(nullptr, Qt::Window), folder_(folder)
{
    setObjectName("HelpWindow");
    // Closing destroys the window, so it must be held through a QPointer, and a later request
    // makes a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(HelpCaption);
    browser_ = new QTextBrowser(this);
    browser_->setObjectName("HelpBrowser");
    browser_->setOpenExternalLinks(true);
    browser_->setSearchPaths({folder_});

    auto* buttons = new QHBoxLayout;
    auto addButton = [&](const char* name, const char* caption) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(name);
        button->setAutoDefault(false);
        buttons->addWidget(button);
        return button;
    };
    QPushButton* contents = addButton("HelpContents", "&Contents");
    QPushButton* index = addButton("HelpIndex", "&Index");
    QPushButton* back = addButton("HelpBack", "&Back");
    QPushButton* forward = addButton("HelpForward", "&Forward");
    buttons->addStretch(1);
    // Both buttons go through ShowPage, so a folder without keywords.html shows its contents for
    // Index.
    connect(contents, &QPushButton::clicked, this, [this] { ShowPage("index.html"); });
    connect(index, &QPushButton::clicked, this, [this] { ShowPage("keywords.html"); });
    connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, browser_, &QTextBrowser::forward);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QWidget::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QWidget::setEnabled);
    // No page has been visited yet; from the first page on, the two signals above keep the buttons
    // right.
    back->setEnabled(false);
    forward->setEnabled(false);
    // A page titled "Printing" gives "Printing - " and the caption; an untitled page gives the
    // caption alone.
    connect(browser_, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = browser_->documentTitle();
        setWindowTitle(title.isEmpty() ? QString(HelpCaption) : title + " - " + HelpCaption);
    });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(browser_, 1);
    resize(640, 560);
}

// The disk is checked before the browser or the window is touched, so a false result leaves what
// was shown as it was.
bool THelpWindow::ShowPage(const QString& page, const QString& find)
{
    QDir dir(folder_);
    QString name = page;
    if (!QFileInfo(dir.filePath(name)).isFile())
        name = "index.html";
    if (!QFileInfo(dir.filePath(name)).isFile())
        return false;
    browser_->setSource(QUrl::fromLocalFile(dir.filePath(name)));
    // The search runs from the cursor, so it starts at the top to select the first match on the
    // page.
    if (!find.isEmpty()) {
        browser_->moveCursor(QTextCursor::Start);
        browser_->find(find);
    }
    // Opened while a dialog holds the program, help must hold it too, or it
    // could not be used until the dialog closes.
    const Qt::WindowModality wanted = QApplication::activeModalWidget() && QApplication::activeModalWidget() != this
                                          ? Qt::ApplicationModal
                                          : Qt::NonModal;
    // Qt ignores a change of modality while a window is visible; it must be hidden first and shown
    // again below.
    if (windowModality() != wanted) {
        hide();
        setWindowModality(wanted);
    }
    show();
    raise();
    activateWindow();
    return true;
}

QString THelpWindow::PageShown() const { return browser_->source().toLocalFile(); }

QtHelpViewer::QtHelpViewer() : notationGuide_(NotationGuideFound()) {}

QtHelpViewer::~QtHelpViewer() { CloseAll(); }

// Looks up with find, since operator[] would add an entry for a file that was merely asked about.
// A window that was closed gives null too.
THelpWindow* QtHelpViewer::Window(const std::string& file) const
{
    auto found = windows_.find(FolderOf(file).toStdString());
    return found == windows_.end() ? nullptr : found->second.data();
}

// The common path of topics, contents and index. The test for index.html comes first, so that no
// empty window is made for a missing folder.
bool QtHelpViewer::Show(const std::string& file, const QString& page, const QString& find)
{
    const QString folder = FolderOf(file);
    if (!QFileInfo(QDir(folder).filePath("index.html")).isFile())
        return false;
    // The entry is null both on first use and after the user closed the window.
    QPointer<THelpWindow>& window = windows_[folder.toStdString()];
    if (!window)
        window = new THelpWindow(folder);
    return window->ShowPage(page, find);
}

// Context 1000 asks for "1000.html"; if that page is missing the contents appear and the result is
// still true.
bool QtHelpViewer::ShowTopic(const std::string& file, std::int32_t context)
{
    return Show(file, QString::number(context) + ".html");
}

bool QtHelpViewer::ShowContents(const std::string& file) { return Show(file, "index.html"); }

bool QtHelpViewer::ShowIndex(const std::string& file, const std::string& keyword)
{
    return Show(file, "keywords.html", QString::fromStdString(keyword));
}

bool QtHelpViewer::CloseAll()
{
    for (auto& [folder, window] : windows_)
        if (window)
            window->close();
    windows_.clear();
    return true;
}

bool QtHelpViewer::ShowTextPopup(int x, int y, const std::string& text, const std::string& file,
                                 std::int32_t context)
{
    QString shown = QString::fromStdString(text);
    if (shown.isEmpty()) {
        // "NAME.chm::/topics.txt": the topics file in the folder NAME.
        const std::string::size_type split = file.find("::/");
        // "guide.chm::/topics.txt" splits at 9: "guide.chm" gives the folder "guide", and skipping
        // the three separator characters gives "topics.txt" inside it.
        if (split == std::string::npos)
            return false;
        shown = PopupTopicText(QDir(FolderOf(file.substr(0, split))).filePath(QString::fromStdString(file.substr(split + 3))),
                               context);
    }
    if (shown.isEmpty())
        return false;
    ShowHelpBalloonAt(QPoint(x, y), shown);
    return true;
}

void QtHelpViewer::PointerPosition(int& x, int& y)
{
    const QPoint at = QCursor::pos();
    x = at.x();
    y = at.y();
}

// The result is empty alike for a file that can't be opened, an unknown context and a topic of
// blank lines.
QString PopupTopicText(const QString& topicsFile, int context)
{
    QFile file(topicsFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream in(&file);
    QStringList lines;
    bool inTopic = false;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.startsWith(".topic")) {
            if (inTopic)
                break;
            bool ok = false;
            // A heading without a valid number converts to 0; testing ok keeps it from matching
            // context 0.
            inTopic = line.mid(6).trimmed().toInt(&ok) == context && ok;
            continue;
        }
        if (inTopic)
            lines << line;
    }
    return lines.join('\n').trimmed();
}
