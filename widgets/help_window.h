#pragma once

// The program's help window: the pages of a help folder in a text browser,
// one window per help file, with Contents, Index, Back and Forward. It is
// the help viewer the frame installs (model/help.h).

#include "model/help.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <map>
#include <string>

class QTextBrowser;

class THelpWindow : public QWidget {
public:
    explicit THelpWindow(const QString& folder);
    // Shows a page of the folder ("index.html", "1000.html"); a page that
    // is not there shows the contents instead. False when the folder has no
    // contents either.
    bool ShowPage(const QString& page, const QString& find = {});
    QTextBrowser* Browser() const { return browser_; }
    // The file of the page shown.
    QString PageShown() const;

private:
    QString folder_;
    QTextBrowser* browser_ = nullptr;
};

class QtHelpViewer : public HelpViewer {
public:
    QtHelpViewer();
    ~QtHelpViewer() override;
    bool ShowTopic(const std::string& file, std::int32_t context) override;
    bool ShowContents(const std::string& file) override;
    bool ShowIndex(const std::string& file, const std::string& keyword) override;
    bool CloseAll() override;
    bool ShowTextPopup(int x, int y, const std::string& text, const std::string& file,
                       std::int32_t context) override;
    void PointerPosition(int& x, int& y) override;
    bool HasNotationGuide() const override { return notationGuide_; }

    // The window of a help file, when one was opened.
    THelpWindow* Window(const std::string& file) const;

private:
    bool Show(const std::string& file, const QString& page, const QString& find = {});
    std::map<std::string, QPointer<THelpWindow>> windows_;
    bool notationGuide_ = false;   // looked for once, when the viewer is made
};

// The popup text of a context number in a popup-topics file: the lines
// after ".topic <context>" up to the next ".topic".
QString PopupTopicText(const QString& topicsFile, int context);
