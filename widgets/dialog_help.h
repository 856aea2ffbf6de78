#pragma once

// F1 in a dialog opens its topic of the program's help: the help context
// (the dynamic property "helpContext") of the control with the focus or of
// the nearest of its parents that has one, else the dialog's own topic,
// found by the dialog's name; a dialog without one opens the contents.

#include <QString>

#include <cstdint>
#include <vector>

class QWidget;

struct DialogTopic {
    const char* dialog;    // the dialog's object name
    std::int32_t context;
};

// Every dialog's topic, one entry each.
const std::vector<DialogTopic>& DialogTopics();
// The topic of a dialog by its object name; 0 for none.
std::int32_t DialogTopicOf(const QString& dialogName);
// The topic F1 opens in the dialog; 0 for the contents.
std::int32_t DialogHelpContext(const QWidget* dialog);
// Gives the dialog its F1 key; a second call adds nothing.
void InstallDialogHelpKey(QWidget* dialog);
