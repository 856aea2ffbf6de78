#pragma once

// "General Midi Instruments": picks one of the 128 General MIDI programs,
// or silence (program 129), from lists by instrument family or from the
// user's favourites, the last twenty instruments picked. The favourites
// are the table FavouriteInstruments of the settings the picker is handed
// (model/frame.h), kept as Sound/Favourites; the picker reads it when it
// opens and writes it back however it closes.
//
//     int program = stave.midiU;
//     if (PickInstrument(parent, settings, program))
//         stave.midiU = program;            // 0 when the user chose none
//
// The dialog's logic runs without showing it: set the choice, "click" the
// lists through the picking operations and close with accept or reject.

#include <QDialog>

#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QTabWidget;
struct FrameSettings;

// The instrument's name without its number ("Flute" for 74).
std::string InstrumentCaption(int program);
// The program 1..129 with this name; 0 when none has it.
int ProgramOfInstrument(const std::string& name);
// The most favourites kept.
constexpr int MaxFavouriteInstruments = 20;
// The favourites after picking name: it comes (or moves) to the top, and
// the oldest beyond the most kept drops off.
void PutFavouriteFirst(std::vector<std::string>& names, const std::string& name);

class TInstrumentForm : public QDialog {
public:
    // The favourites are read from and written back to `settings`.
    explicit TInstrumentForm(FrameSettings& settings, QWidget* parent = nullptr);

    // The choice OK gives unless the user picks another (0 none, 1..129).
    // The name field shows it.
    void SetPickMode(int program);
    // The name field: the chosen instrument, "(none)" when there is none.
    std::string GetInstrumentName() const;
    // After OK: 0 for none, else 1..129.
    int ChosenProgram() const { return chosen_; }

    // What opening the picker does (showing it runs it): the favourites
    // list from the table.
    void Activate();
    // A click on item row of a family list, or of the favourites list.
    void PickFromFamily(QListWidget* list, int row);
    void PickFavourite(int row);
    // The None button, or a click on the label before the name field.
    void ChooseNone();

    // The family list that starts with the program; nullptr when none.
    QListWidget* familyList(int firstProgram) const;
    const std::vector<QListWidget*>& familyLists() const { return families_; }
    QListWidget* favouritesList() const { return favourites_; }
    QTabWidget* pages() const { return pages_; }
    // The favourite names, top first.
    std::vector<std::string> FavouriteNames() const;

    // OK with no instrument asks first; the favourites are stored however
    // the picker closes.
    void accept() override;
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowFavourites(const std::vector<std::string>& names, int selected);
    void ClearFamilySelections(const QListWidget* except);

    FrameSettings& settings_;
    QTabWidget* pages_ = nullptr;
    std::vector<QListWidget*> families_;
    QListWidget* favourites_ = nullptr;
    QLabel* label1_ = nullptr;
    QLineEdit* edInstrument_ = nullptr;
    int chosen_ = 0;
};

// Shows the picker with program chosen (1..129; anything else: none). True
// after OK, with the choice (0 for none) in program; false, program
// unchanged, after Abort. The favourites are those of `settings`.
bool PickInstrument(QWidget* parent, FrameSettings& settings, int& program);
