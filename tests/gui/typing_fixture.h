#pragma once

// A score window typed into as a user types: a new score (blank or from a
// shipped template), keys sent to the window, the pointer moved over the
// page to pick a note, text measured as the page draws it, and the Save
// Midi of the play dialog read back as notes.

#include "gui/score_window_fixture.h"

#include "files/save_test_doubles.h"
#include "files/templates.h"
#include "model/chord_layout.h"
#include "model/services.h"
#include "render/gui/text_metrics.h"
#include "support/midi_notes.h"
#include "widgets/radio_group.h"
#include "window/gui/play_form.h"
#include "window/gui/score_commands.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>

#include <cctype>
#include <cstdlib>
#include <string>

class TypingTest : public ScoreWindowFileTest {
protected:
    explicit TypingTest(const char* folderName) : ScoreWindowFileTest(folderName, 2) {}

    void SetUp() override
    {
        ScoreWindowFileTest::SetUp();
        unsetenv("SCORVANE_RESOURCE_DIR");
        setenv("SCORVANE_AUDIO_DRIVER", "none", 1);
        SetTextMetrics(&metrics_);
        InstallChordLayout();
        SetFileNameChooser(&chooser_);
        settings_.TemplatesOn = true;
        ListTemplates(settings_);
    }
    void TearDown() override
    {
        if (window_) {
            window_->SetModified(false);
            delete window_.data();
        }
        SetFileNameChooser(nullptr);
        SetTextMetrics(nullptr);
        unsetenv("SCORVANE_AUDIO_DRIVER");
        ScoreWindowFileTest::TearDown();
    }

    // File > New with the template of that description chosen ("" for no
    // template: one empty stave).
    TMDIChild& NewScore(const std::string& templateName = "")
    {
        int index = -1;
        for (std::size_t i = 0; i < settings_.TemplateList.size(); ++i)
            if (TemplateLineDescription(settings_.TemplateList[i]) == templateName)
                index = int(i);
        EXPECT_TRUE(templateName.empty() || index >= 0) << templateName;
        ScoreWindowHooks hooks;
        hooks.chooseTemplate = [index](const CommandContext&) { return index; };
        SetScoreWindowHooks(hooks);
        window_ = OpenScoreWindow(nullptr, settings_, "", "NoName1", {.newScore = true});
        EXPECT_TRUE(WaitFor([this] { return window_.isNull() || window_->Loaded(); }));
        window_->SetEditUnlocked(true);
        window_->ChangeSettings().HintShowCounts = {0, 0};
        boxes_.clear();
        return *window_;
    }

    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {})
    {
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(window_.data(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QApplication::sendEvent(window_.data(), &release);
    }
    // Characters as typed: Tab, Backspace and Enter as those keys, a
    // capital letter with Shift.
    void Type(const std::string& keys)
    {
        for (char c : keys) {
            switch (c) {
            case '\t': Key(Qt::Key_Tab, Qt::NoModifier, "\t"); break;
            case '\b': Key(Qt::Key_Backspace, Qt::NoModifier, "\b"); break;
            case '\n': Key(Qt::Key_Return, Qt::NoModifier, "\r"); break;
            default: {
                const bool shift = std::isupper(static_cast<unsigned char>(c)) != 0;
                Key(std::toupper(static_cast<unsigned char>(c)), shift ? Qt::ShiftModifier : Qt::NoModifier,
                    QString(QChar::fromLatin1(c)));
            }
            }
        }
    }

    // The pointer moved onto the note's head: the note lights up and is the
    // one the keys act on.
    void PointAt(int stave, int object)
    {
        const TScoreObject& o = window_->EditedScore().Stave(stave).objects[object];
        const QPoint p(o.note.rest ? o.x : o.note.headX, o.y);
        QWidget* image = window_->Pointer()->MainImage();
        QMouseEvent event(QEvent::MouseMove, QPointF(p), QPointF(image->mapToGlobal(p)), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(image, &event);
    }

    // Shift+click on the note's head: the note joins the selection.
    void ShiftClick(int stave, int object)
    {
        const TScoreObject& o = window_->EditedScore().Stave(stave).objects[object];
        const QPoint p(o.note.rest ? o.x : o.note.headX, o.y);
        QWidget* image = window_->Pointer()->MainImage();
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, QPointF(p), QPointF(image->mapToGlobal(p)), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::ShiftModifier);
            QApplication::sendEvent(image, &event);
        }
    }

    // Play > Play, whole piece, Save Midi: the notes of the file written.
    MidiNotes SaveMidiOfWholePiece()
    {
        EXPECT_TRUE(window_->Commands().Run("acsound"));
        TPlayForm* form = FindPlayForm(window_->Context());
        EXPECT_NE(form, nullptr);
        if (!form)
            return {};
        form->SelectExtent(4);
        const std::string midi = (folder_ / "piece.MID").string();
        chooser_.answer = midi;
        form->findChild<QPushButton*>("bbsavemidi")->click();
        form->hide();
        return ReadMidiNotesFile(midi);
    }

    TScoreObject& Obj(int stave, int i) { return window_->EditedScore().Stave(stave).objects[i]; }

    QtTextMetrics metrics_;
    scorefile_test::ScriptedChooser chooser_;
};
