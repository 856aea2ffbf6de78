#pragma once

// "Vertical Spacing": asks how the systems of the page shown are to be
// spread between its top and bottom systems. The dialog only maps its
// widgets to a choice; Apply hands the choice to the respacing routine.

#include <QDialog>

#include <cstdint>
#include <functional>

class QButtonGroup;
class QPushButton;
class QRadioButton;
struct EditSession;
struct Score;

class TVertJust : public QDialog {
    Q_OBJECT

public:
    // The items of " Type of re-spacing ".
    enum SpaceType { EqualSpacedSystems = 0, EqualSizedGaps = 1 };

    explicit TVertJust(QWidget* parent = nullptr);

    SpaceType spaceType() const;
    void setSpaceType(SpaceType type);
    // True for "Equal spaced systems", the argument the respacing takes.
    bool equalSystems() const { return spaceType() == EqualSpacedSystems; }

    // The respacing routine: the page and whether the systems (rather than
    // the gaps between them) are to be equally spaced.
    using Respace = std::function<void(std::uint16_t page, bool equalSystems)>;
    // After the dialog closed with OK: respaces the page and marks `score`
    // modified. Does nothing after Cancel. True when it respaced.
    bool Apply(Score& score, EditSession& session, std::uint16_t page, const Respace& respace) const;

    QPushButton* okButton() const { return okButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    QPushButton* explainButton() const { return explainButton_; }

private:
    QButtonGroup* spaceType_ = nullptr;
    QRadioButton* equalSystems_ = nullptr;
    QRadioButton* equalGaps_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* explainButton_ = nullptr;
};

