#pragma once

// The score window's menus as a part of it: the window's commands put up as
// menus on the frame's menu bar in place of the frame's own of the same
// titles, and taken down again when the window goes.

#include <QPointer>

#include <vector>

class QMenu;
class QMenuBar;
class ScoreView;

// The property of a frame menu whose items stay on offer while the score
// window's menu of the same title stands in its place: they follow the
// window's own items, but for those the window has a command of the same
// name for.
inline constexpr const char* FrameItemsKeptProperty = "itemsKeptWithScoreWindow";

class ScoreMenus {
public:
    // The menus of `view`'s commands, on the menu bar of the frame that
    // holds the view's widget.
    explicit ScoreMenus(ScoreView& view) : view_(view) {}

    // The window's menus on the frame's menu bar, and their removal.
    void BuildMenus();
    void RemoveMenus();
    // The frame's menus this window put up (empty without a frame).
    const std::vector<QPointer<QMenu>>& WindowMenus() const { return menus_; }

private:
    ScoreView& view_;
    std::vector<QPointer<QMenu>> menus_;
    // The frame's menus this window's stand in for, with their places on
    // the menu bar, to be put back when the window goes.
    struct TakenFrameMenu {
        QPointer<QMenu> menu;
        int index = 0;
    };
    std::vector<TakenFrameMenu> takenFrameMenus_;
    QPointer<QMenuBar> menuBar_;
};
