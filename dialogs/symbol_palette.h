#pragma once

// "Select Symbol": the palette from which the user picks a glyph to place
// on the score as a free symbol. Any click on a cell picks its code and
// closes the palette with OK; Ctrl with the click also ticks "More than
// one" (the symbol is placed again and again). Every cell has its own
// hint. The grid flows to the palette's width whenever it is shown or
// resized.

#include "model/program_settings.h"
#include "model/symbol_palette.h"

#include <QDialog>
#include <QImage>

#include <cstdint>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;

class TSymbolForm : public QDialog {
    Q_OBJECT

public:
    // With debug option "~" of the options the palette shows every code in
    // order, each hinted with its picture's name.
    explicit TSymbolForm(const ProgramOptions& options, QWidget* parent = nullptr);

    // The code of the last picked symbol.
    std::uint8_t ChosenSymbol() const { return chosen_; }
    bool GetPlaceMany() const;
    void SetPlaceMany(bool on);
    // Whether cells show their hints ("With Hints").
    bool HintsShown() const { return hintsShown_; }
    void SetHintsShown(bool on);

    // Rebuilds the list of codes and the picture to the scroll box's width.
    void BuildGrid();
    // The size at which the palette shows every cell without scrolling,
    // within `room` (a screen's free area): as narrow as that allows.
    QSize SizeShowingEveryCell(const QRect& room);
    const TPaletteGrid& Grid() const { return grid_; }
    const std::vector<std::uint8_t>& Codes() const { return codes_; }
    const QImage& Picture() const { return picture_; }
    // The hint of the cell at a point of the picture and the cell's
    // rectangle; empty beyond the last cell.
    QString SymbolAtPoint(QPoint at, QRect* cell = nullptr) const;
    // What a mouse release at a point of the picture does.
    void PictureReleased(QPoint at, Qt::KeyboardModifiers modifiers);

    QLabel* picture() const { return symbolimage_; }
    QLabel* hintLabel() const { return labhint_; }
    QCheckBox* hintsBox() const { return cbhints_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PlaceBottomRow();

    const ProgramOptions& options_;

    QScrollArea* scrollBox1_ = nullptr;
    QLabel* symbolimage_ = nullptr;
    QCheckBox* cbMany_ = nullptr;
    QCheckBox* cbhints_ = nullptr;
    QLabel* labhint_ = nullptr;
    QPushButton* bbExplain_ = nullptr;
    QPushButton* bbAbort_ = nullptr;
    QImage picture_;
    TPaletteGrid grid_;
    std::vector<std::uint8_t> codes_;
    std::uint8_t chosen_ = 0;
    bool hintsShown_ = true;
    // Explain was pressed: the next release on the picture picks nothing.
    bool helpClick_ = false;
};
