#pragma once

// The score window: the one document window of the frame, filling the
// frame's client area, with the page image in a scroll box. It holds almost
// nothing of the score itself (the score is the model's global state); it
// owns the page image, loads the score 200 ms after it was created (so that
// it is on screen first), marks its caption " (modified)" while the score
// has unsaved changes, asks before a modified score is closed, and frees
// the score when it goes.
//
// While it lives it is the model's ScoreWindow (SetScoreWindow).

#include "files/repair.h"
#include "window/gui/page_image.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class QScrollArea;
class QTimer;
class ScoreCommands;
class TMDIChild;

// Pieces that other parts of the program supply to the score window; each
// may be left empty.
struct ScoreWindowHooks {
    // The template chooser, shown at creation for a new score: the index of
    // the chosen template in TemplateList, or -1. It may set the window's
    // wizard request instead.
    std::function<int(TMDIChild& window)> chooseTemplate;
    // Counts (or deletes and counts) the objects that lie off the paper.
    OffPaperFinder findOffPaperObjects;
    // Runs the macro commands queued for the loaded score and empties the
    // queue.
    std::function<void()> playMacroCommands;
    // The Save command. A close that asked for a save goes on only when the
    // score is no longer modified afterwards.
    std::function<void(TMDIChild& window)> save;
    // The close question for a modified score: 1 save, 2 keep the window,
    // 900 close without saving. Without it a Yes / No / Cancel box asks.
    std::function<int()> closeQuestion;
};
void SetScoreWindowHooks(ScoreWindowHooks hooks);
const ScoreWindowHooks& GetScoreWindowHooks();

class TMDIChild : public QWidget, public TPageImageWindow {
    Q_OBJECT
public:
    // Sets the window up and arms the load timer. The new-score and wizard
    // requests are taken over from the ScoreWindow installed before (the
    // frame sets them there before it creates the window).
    explicit TMDIChild(QWidget* parent = nullptr);
    // Frees the score, the undo ring and the window's images.
    ~TMDIChild() override;

    // The file the load reads (the frame's open dialog's name).
    void SetFileName(const std::string& fileName) { fileName_ = fileName; }
    const std::string& FileName() const { return fileName_; }
    // The name the caption shows; the modified mark is added to it while
    // the score is modified.
    void SetCaption(const std::string& caption);
    std::string Caption() const;
    // The window reopens the automatic-save file: the score stays marked
    // modified after loading.
    void SetRecovering(bool recovering) { recovering_ = recovering; }
    bool Recovering() const { return recovering_; }

    // ScoreWindow
    void SetModified(bool modified) override;

    // Loads or builds the score, once; false when the score could not be
    // loaded or its page image not made.
    bool LoadScore();
    bool Loaded() const { return loaded_; }
    bool LoadSucceeded() const { return loadSucceeded_; }
    int TemplateIndex() const { return templateIndex_; }
    void SetTemplateIndex(int index) { templateIndex_ = index; }
    // The load timer is still waiting.
    bool LoadPending() const;

    // A scratch stave record that lives as long as the window.
    TStave& SpareStave() { return *spareStave_; }

    // "Lock/unlock for editing": objects may be edited while unlocked.
    bool IsEditable() const { return editable_; }
    void SetEditUnlocked(bool unlocked) { editable_ = unlocked; }

    // Fills the area (the frame's client area) and follows its size.
    void FillArea(QWidget* area);

    // Close (from preview, music mode first).
    void acCloseExecute();

    // The window's commands (menus, shortcuts, tool bars).
    ScoreCommands& Commands() { return *commands_; }
    // The page image's widget and the scroll box that shows it.
    QWidget* MainImage() const { return mainImage_; }
    QScrollArea* ScrollBox() const { return scrollBox_; }

signals:
    // The window has closed; it is freed right after.
    void scoreWindowClosed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // TPageImageWindow
    void PageImageResized(bool headerStrip) override;
    void RefreshPageImage() override;
    void ShowSpareImage(bool header) override;

private:
    void FormCreate();
    void activatetimerTimer();
    bool FormCloseQuery();
    void FormClose();
    void FormDestroy();
    // The first system of a new score: stave 1 alone, or the staves that
    // the construction wizard prepared.
    bool AddFirstSystem(bool fromWizard);
    void UpdateCaption();
    void PlaceImages();

    std::string fileName_;
    std::string caption_;
    bool recovering_ = false;
    bool loaded_ = false;
    bool loadSucceeded_ = false;
    bool closed_ = false;
    bool skipCloseQuestion_ = false;
    // The user chose to close without saving.
    bool discarded_ = false;
    bool editable_ = false;
    int templateIndex_ = -1;
    bool headerStrip_ = false;
    bool spareShown_ = false;
    std::unique_ptr<TStave> spareStave_;
    std::unique_ptr<ScoreCommands> commands_;

    QTimer* activatetimer_ = nullptr;
    QScrollArea* scrollBox_ = nullptr;
    QWidget* content_ = nullptr;
    QWidget* mainImage_ = nullptr;
    QWidget* spareView_ = nullptr;
    QWidget* followed_ = nullptr;
};

// The frame's way to open the score window on a file: creates the window
// inside the frame's client area (its central widget when it has one),
// captioned `caption` and, when it recovers the automatic-save file, marked
// modified; the score is loaded 200 ms later. The window frees itself when
// it closes (connect to scoreWindowClosed to hear of it).
TMDIChild* OpenScoreWindow(QWidget* frame, const std::string& fileName, const std::string& caption,
                           bool recover);
