#pragma once

// "Text Information": facts about one text object, filled by the score
// window's text information command through the setters; it has no result.
// Texts are given in the score's Windows-1252.

#include <QDialog>

#include <string>

class QLabel;
class QPushButton;

class TTextinfo : public QDialog {
    Q_OBJECT

public:
    explicit TTextinfo(QWidget* parent = nullptr);

    // "Text:", with every hard space (code 30) shown as a blank.
    void SetText(const std::string& text);
    // "Text Attributes:".
    void SetAttributes(const std::string& attributes);
    void SetFontName(const std::string& name);
    void SetFontSize(int size);
    // "Function:": the name of the text role.
    void SetFunction(int role);
    void SetAlignment(const std::string& alignment);
    void SetObjectCount(int count);

    // The value labels by name: "atext", "afontname", "fontsize",
    // "aattributes", "afunction", "align", "aobjectcount".
    QLabel* valueLabel(const char* name) const;
    QPushButton* okButton() const { return bbOK_; }

private:
    QLabel* atext_ = nullptr;
    QLabel* afontname_ = nullptr;
    QLabel* fontsize_ = nullptr;
    QLabel* aattributes_ = nullptr;
    QLabel* afunction_ = nullptr;
    QLabel* align_ = nullptr;
    QLabel* aobjectcount_ = nullptr;
    QPushButton* bbOK_ = nullptr;
};
