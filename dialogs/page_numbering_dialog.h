#pragma once

// "Page Numbering": the score's page-numbering settings as one group:
// numbering on or off, the place of the number (the same on each page or
// alternating sides), the first page's number and whether the first page
// carries one, the text style and bold and italic. The style list shows
// each style with the page shown and the page count; the caller presets
// the dialog with the setters and on OK stores the getters' values.

#include <QDialog>

#include <cstdint>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QRadioButton;
class QSpinBox;

class TFormPageNum : public QDialog {
    Q_OBJECT

public:
    // The examples of the style list read with page `currentPage` of
    // `pageCount`.
    // Its words are in the wording chosen (terminology 0 British, 1 American).
    TFormPageNum(int currentPage, int pageCount, std::uint8_t terminology, QWidget* parent = nullptr);

    // Numbering on enables every other control, off greys them.
    void SetNumberingOn(bool on);
    bool GetNumberingOn() const;
    // Position code row x 3 + column: row 0 top, 1 bottom; column 0 left,
    // 1 centre, 2 right.
    void SetPosition(int code);
    int GetPosition() const;
    void SetFirstNumber(int number);
    int GetFirstNumber() const;
    void SetOnFirstPage(bool on);
    bool GetOnFirstPage() const;
    void SetAlternating(bool alternating);
    bool GetAlternating() const;
    // 0 "$" to 5 "Page $ of *".
    void SetStyle(int style);
    int GetStyle() const;
    // Bold 1, italic 2.
    void SetFontFlags(std::uint8_t flags);
    std::uint8_t GetFontFlags() const;

    QRadioButton* onOffButton(bool on) const;
    QRadioButton* locationButton(int item) const;
    QRadioButton* positionButton(int item) const;
    QRadioButton* styleButton(int item) const;
    QGroupBox* positionGroup() const { return positionBox_; }
    QGroupBox* styleGroup() const { return styleBox_; }
    QSpinBox* firstNumberEdit() const { return firstNumber_; }
    QCheckBox* firstPageBox() const { return onFirstPage_; }
    QCheckBox* boldBox() const { return bold_; }
    QCheckBox* italicBox() const { return italic_; }

private:
    void EnableControls(bool on);
    void ShowFontStyle();

    QButtonGroup* onOff_ = nullptr;
    QButtonGroup* location_ = nullptr;
    QButtonGroup* position_ = nullptr;
    QButtonGroup* style_ = nullptr;
    QGroupBox* locationBox_ = nullptr;
    QGroupBox* positionBox_ = nullptr;
    QGroupBox* styleBox_ = nullptr;
    QSpinBox* firstNumber_ = nullptr;
    QCheckBox* onFirstPage_ = nullptr;
    QCheckBox* bold_ = nullptr;
    QCheckBox* italic_ = nullptr;
    QWidget* firstNumberLabel_ = nullptr;
};
