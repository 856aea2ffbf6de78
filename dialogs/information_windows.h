#pragma once

// The windows that tell the user about the program and the machine: the
// About box and the report of an unexpected error.

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QTabWidget;
struct FrameSettings;

// A number of bytes in megabytes with thousands separators and at most one
// decimal: "15,936.4 MB", "2,048 MB".
std::string MegabytesText(std::uint64_t bytes);

// What the About box lists of the program: its name with the edition, the
// build date, the internal version and, with the scanning engine, the
// engine's version and its learned file, as the frame's settings hold them.
std::vector<std::string> AboutInfoLines(const FrameSettings& settings, const std::string& editionCaption,
                                        bool enginePresent);

// "About": the program's name, version and copyright reminder, what it was
// built for, its build and the machine's system and memory.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    // The versions and the box's colour are those of `settings`.
    TAboutBox(const FrameSettings& settings, const std::string& editionCaption, bool enginePresent,
              QWidget* parent = nullptr);

    QLabel* Label(const char* name) const;
    QPlainTextEdit* InfoMemo() const { return memoInfo_; }
    QTabWidget* Pages() const { return pages_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTabWidget* pages_ = nullptr;
    QPlainTextEdit* memoInfo_ = nullptr;
    QLabel* versionLabel_ = nullptr;
};

// "Bad news": an error nothing else caught. The frame keeps one and shows it
// without waiting, so the program goes on.
class TExceptionForm : public QDialog {
    Q_OBJECT
public:
    // The program's details are those `settings` holds when a message
    // comes; the settings outlive the form.
    explicit TExceptionForm(const FrameSettings& settings, QWidget* parent = nullptr);
    // The error's message, with the program's details.
    void SetMessage(const std::string& text);
    QLabel* Label(const char* name) const;

private:
    const FrameSettings& settings_;
};
