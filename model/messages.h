#pragma once

// How the model speaks to the user. The program installs message boxes; tests
// and scvtool install a recorder. With nothing installed, messages go to the
// standard error stream.

#include <string>

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // A plain message box with an OK button.
    virtual void Plain(const std::string& text) = 0;
};

void SetMessageBoxes(MessageBoxes* boxes);
MessageBoxes* GetMessageBoxes();

void ShowPlainMessage(const std::string& text);
