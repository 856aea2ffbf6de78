/*
 * Builds the popup menu for the focus object and carries out the items that change it.
 * TakeObjectForMenu makes an object the focus and copies it into session.PendingObject;
 * FocusObjectMenu then picks a builder from KindMenus by the type of that copy, and ChooseItem
 * runs the effect of the item picked. The plain effects change a fresh copy of the focus object
 * and write it back in one edit transaction, while the curve effects treat a whole chain of points
 * that way. Items without an effect carry just a command name for the window. Packing can move the
 * focus object within its stave, so the write-back helpers end with FollowFocus, which brings
 * index, copy and selection back in step.
 */
#include "window/object_menus.h"

#include "layout/bar_numbers.h"
#include "model/beam_links.h"
#include "model/chord_layout.h"
#include "model/chord_names.h"
#include "model/curve_chains.h"
#include "model/edit_transaction.h"
#include "model/groups.h"
#include "model/help.h"
#include "model/horizontal_measures.h"
#include "model/last_note.h"
#include "model/measures.h"
#include "model/messages.h"
#include "model/object_access.h"
#include "model/object_kinds.h"
#include "model/primitives.h"
#include "model/program_settings.h"
#include "model/records.h"
#include "model/score.h"
#include "model/selection.h"
#include "model/symbols.h"
#include "model/text_objects.h"
#include "playback/performance_timing.h"
#include "window/attribute_commands.h"
#include "window/note_commands.h"
#include "window/note_editing.h"

#include <algorithm>
#include <string>
#include <cstdio>
#include <cstring>

namespace objmenu {

namespace {

// The symbol code of a multi-bar rest.

TScoreObject* FocusPtr(const Score& score, const EditSession& session) { return ObjectPtr(score, session.FocusStave, session.FocusObject); }

// Compares whole records, so a difference in any stored byte counts, even in a field the object's
// kind does not use.
bool SameBytes(const TScoreObject& a, const TScoreObject& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// After packing the focus object may have moved within its stave: it is
// found again by its bytes, and the window's copy follows it.
void FollowFocus(Score& score, EditSession& session)
{
    // The focus stave is -1 after a deletion, so it is checked before Stave() is asked for it.
    if (!StaveExists(score, session.FocusStave))
        return;
    TStave& st = score.Stave(session.FocusStave);
    const TScoreObject* at = FocusPtr(score, session);
    // The search runs only when the old index no longer holds the expected bytes. An object that
    // did not move keeps its index even if an identical twin stands earlier in the stave.
    if (!at || !SameBytes(*at, session.PendingObject)) {
        // Objects count from 1, and nobj is capped at MaxObjects so that the scan stays inside the
        // array. With identical objects the first one wins; with no match FocusObject keeps its
        // value.
        for (int i = 1; i <= std::min<int>(st.nobj, MaxObjects); ++i)
            if (SameBytes(st.objects[i], session.PendingObject)) {
                session.FocusObject = i;
                break;
            }
    }
    // When the search found nothing, this takes the object now at the old index into the copy, so
    // that copy and score agree again.
    if (const TScoreObject* o = FocusPtr(score, session))
        session.PendingObject = *o;
    // Only a selection of exactly one object follows the focus; its entry is number 1, since the
    // selection counts from 1. The max keeps an index of -1 from turning into 255 in the unsigned
    // byte.
    if (session.SelectionCount == 1 && session.Selection.size() > 1)
        session.Selection[1] = {std::uint16_t(session.FocusStave), std::uint8_t(std::max(session.FocusObject, 0))};
}

// The copy in PendingObject is written over the focus object: undo record
// of the focus stave first. Nothing is written when the copy equals it.
bool CommitPendingToFocus(Score& score, EditSession& session)
{
    TScoreObject* o = FocusPtr(score, session);
    // Equal bytes end the call here, before a transaction exists, so choosing the item that is
    // already checked leaves no undo record and no modified mark.
    if (!o || session.FocusStave < 1 || SameBytes(*o, session.PendingObject))
        return false;
    {
        // The transaction opens while the stave still holds its old bytes, because the undo record
        // must show the state before the write. The block closes it before FollowFocus looks for
        // the object.
        EditTransaction edit(score, session, UndoScope::Stave(session.FocusStave));
        *o = session.PendingObject;
        edit.Changed(session.FocusStave);
    }
    FollowFocus(score, session);
    return true;
}

// The copy afresh from the stave, changed by `change`, then written back.
template <typename Change>
bool ChangeFocusCopy(Score& score, EditSession& session, Change change)
{
    const TScoreObject* o = FocusPtr(score, session);
    if (!o)
        return false;
    // Starting from the stave's bytes means that leftovers in PendingObject from earlier work are
    // not written into the score with this change.
    session.PendingObject = *o;
    change(session.PendingObject);
    // The result is false both for a missing focus object and for a change that altered nothing.
    return CommitPendingToFocus(score, session);
}

// Every point of the focus curve's chain, first to last.
template <typename Visit>
void ForEachFocusCurvePoint(const Score& score, const EditSession& session, Visit visit)
{
    int point = CurveLastPoint(score, session.FocusStave, session.FocusObject);
    // The walk follows c_rt until a link of 0. The limit of 256 steps ends it even if damaged
    // links form a loop.
    for (int steps = 0; steps < 256 && point != 0; ++steps) {
        TScoreObject* p = ObjectPtr(score, session.FocusStave, point);
        // A link that leads to no object or to something other than a curve ends the walk, so
        // `visit` can use the curve fields freely.
        if (!p || p->typ != otCurve)
            return;
        visit(*p);
        point = p->curve.c_rt;
    }
}

// A curve's thickness and style are those of all its points: the field is
// set in the copy and in every point of the chain.
template <typename Change>
bool ChangeFocusCurve(Score& score, EditSession& session, Change change)
{
    const TScoreObject* o = FocusPtr(score, session);
    if (!o || o->typ != otCurve || session.FocusStave < 1)
        return false;
    // `change` runs on the copy and again on the points of the chain, the focus point among them.
    // It must therefore set a fixed value; a flip inside it could be applied to points that
    // already differ.
    session.PendingObject = *o;
    change(session.PendingObject);
    // The stave is changed in place first, since that is the simplest way to learn whether any
    // point differs. This snapshot serves the comparison and then the undo record.
    const TStave before = score.Stave(session.FocusStave);
    ForEachFocusCurvePoint(score, session, change);
    *FocusPtr(score, session) = session.PendingObject;
    // Comparing the whole stave catches a chain whose focus point already had the value while
    // another point did not.
    if (std::memcmp(&before, &score.Stave(session.FocusStave), sizeof(TStave)) == 0)
        return false;
    const TStave after = score.Stave(session.FocusStave);
    // The old bytes go back before the transaction opens, so that its undo record holds the state
    // before the edit; the changed stave is then written inside the transaction.
    score.Stave(session.FocusStave) = before;
    {
        EditTransaction edit(score, session, UndoScope::Stave(session.FocusStave));
        score.Stave(session.FocusStave) = after;
        edit.Changed(session.FocusStave);
    }
    FollowFocus(score, session);
    return true;
}

// ---------------------------------------------------------------------------
// Item effects

bool SetClefKind(Score& score, EditSession& session, int tag) { return ChangeFocusCopy(score, session, [tag](TScoreObject& o) { o.clef.clef = std::uint8_t(tag); }); }
bool SetClefSize(Score& score, EditSession& session, int tag) { return ChangeFocusCopy(score, session, [tag](TScoreObject& o) { o.clef.csize = std::uint8_t(tag); }); }
bool SetClefOctave(Score& score, EditSession& session, int tag)
{
    return ChangeFocusCopy(score, session, [tag](TScoreObject& o) {
        // Tag 1 is the sign for an octave down, 2 for an octave up, and 0 clears both. Setting the
        // two flags together means they are never both on after this.
        o.clef.oct8up = tag == 2;
        o.clef.oct8dn = tag == 1;
    });
}
bool SetAccidentalKind(Score& score, EditSession& session, int tag)
{
    // Kinds are signed: the menu offers -4 to 4, with flats below zero and sharps above it.
    return ChangeFocusCopy(score, session, [tag](TScoreObject& o) { o.accidental.atyp = std::int8_t(tag); });
}
bool SetCourtesy(Score& score, EditSession& session, int tag) { return ChangeFocusCopy(score, session, [tag](TScoreObject& o) { o.accidental.paren = std::uint8_t(tag); }); }
bool FlipAccidentalSize(Score& score, EditSession& session, int)
{
    // The tag is ignored: any size other than 0 becomes 0, and 0 becomes 1.
    return ChangeFocusCopy(score, session, [](TScoreObject& o) { o.accidental.asz = o.accidental.asz ? 0 : 1; });
}
bool SetBarlineKind(Score& score, EditSession& session, int tag)
{
    return ChangeFocusCopy(score, session, [tag](TScoreObject& o) {
        // An object of another type becomes a barline first, with bind cleared so that no value
        // from its former kind is read as a binding.
        if (o.typ != otBarline) {
            o.typ = otBarline;
            o.barline.bind = 0;
        }
        o.barline.btyp = std::uint8_t(tag);
    });
}
bool SetBarlineBinding(Score& score, EditSession& session, int tag) { return ChangeFocusCopy(score, session, [tag](TScoreObject& o) { o.barline.bind = std::uint8_t(tag); }); }
// The tag counts sharps when positive and flats when negative, from 7 down to -7 in the menu; 0 is
// no accidentals.
bool SetKey(Score& score, EditSession& session, int tag) { return ChangeFocusCopy(score, session, [tag](TScoreObject& o) { o.keysig.ks = std::int8_t(tag); }); }
bool SetLineThickness(Score& score, EditSession& session, int tag) { return ChangeFocusCopy(score, session, [tag](TScoreObject& o) { o.line.ldep = std::uint8_t(tag); }); }
bool SetHairpinThickness(Score& score, EditSession& session, int tag)
{
    return ChangeFocusCopy(score, session, [tag](TScoreObject& o) { o.hairpin.deep = std::uint8_t(tag); });
}

// Circle and square keep their centre and radius, rectangle and ellipse
// their top-left corner and size: changing between the two forms converts.
bool SetShapeKind(Score& score, EditSession& session, int tag)
{
    return ChangeFocusCopy(score, session, [tag](TScoreObject& o) {
        TDrawobjectData& d = o.draw;
        // Kinds 0 (circle) and 1 (square) use x, y as the centre and p1x as the radius; 2
        // (rectangle) and 3 (ellipse) use p1x and p1y as width and height. A change within one
        // pair just replaces dtyp.
        const bool centred = d.dtyp == 0 || d.dtyp == 1;
        const bool wantCentred = tag == 0 || tag == 1;
        if (centred && !wantCentred) {
            // The radius is saved before p1x is overwritten with the full width. A circle of
            // radius 10 centred at (100, 50) becomes a rectangle of 20 by 20 with its corner at
            // (90, 40).
            const int r = d.p1x;
            d.p1x = std::int16_t(2 * r);
            d.p1y = std::int16_t(2 * r);
            o.x = std::int16_t(o.x - r);
            o.y -= r;
        } else if (!centred && wantCentred) {
            // The shorter side decides the radius, so the new shape fits inside the old one. A
            // rectangle of 30 by 20 at (0, 0) becomes a circle of radius 10 centred at (15, 10);
            // changing it back gives 20 by 20, not 30 by 20.
            const int w = d.p1x, h = d.p1y;
            o.x = std::int16_t(o.x + w / 2);
            o.y += h / 2;
            d.p1x = std::int16_t(std::min(w / 2, h / 2));
        }
        d.dtyp = std::uint8_t(tag);
    });
}
// 0 Solid, 1 Outline, 2 White, 3 Normal.
bool SetShapeFill(Score& score, EditSession& session, int tag)
{
    return ChangeFocusCopy(score, session, [tag](TScoreObject& o) {
        // White sets solid as well as dwhite. Normal clears dwhite alone, so the shape stays solid
        // after it, and Solid and Outline do not touch dwhite.
        TDrawobjectData& d = o.draw;
        if (tag == 0)
            d.solid = 1;
        else if (tag == 1)
            d.solid = 0;
        else if (tag == 2)
            d.dwhite = d.solid = 1;
        else
            d.dwhite = 0;
    });
}
// 0 the up arrow, 1 the down arrow.
bool FlipOrnamentArrow(Score& score, EditSession& session, int tag)
{
    return ChangeFocusCopy(score, session, [tag](TScoreObject& o) {
        // The reference picks the flag once, so the same line flips either arrow. The two flags
        // are independent, and an ornament can have both.
        Bool8& arrow = tag == 0 ? o.arpeggio.aup : o.arpeggio.adn;
        arrow = arrow ? 0 : 1;
    });
}
bool SetCurveThickness(Score& score, EditSession& session, int tag)
{
    return ChangeFocusCurve(score, session, [tag](TScoreObject& p) { p.curve.cdep = std::uint8_t(tag); });
}
// Clears all style bits at once, so dotted, editorial and flat go together.
bool SetCurveNormal(Score& score, EditSession& session, int) { return ChangeFocusCurve(score, session, [](TScoreObject& p) { p.curve.catt = 0; }); }
// The style bit flips on the point chosen; all points take its new value.
bool FlipCurveStyle(Score& score, EditSession& session, int tag)
{
    const TScoreObject* o = FocusPtr(score, session);
    if (!o)
        return false;
    // The new value is decided once, from the focus point, before the chain is touched. With tag 1
    // a catt of 1 becomes 3, and a second choice makes it 1 again. Flipping each point by itself
    // would keep a mixed chain mixed.
    const bool on = !((o->curve.catt >> tag) & 1);
    return ChangeFocusCurve(score, session, [tag, on](TScoreObject& p) {
        p.curve.catt = std::uint8_t(on ? p.curve.catt | (1u << tag) : p.curve.catt & ~(1u << tag));
    });
}

// Beam and Unbeam share this effect, because ToggleBeam chooses the direction from the note's
// present state. A refused beam comes back as unchanged.
bool BeamFocusNote(Score& score, EditSession& session, int) { return noteedit::ToggleBeam(score, session).changed; }
// A note of a beam group takes the group with it (window/note_commands.h).
bool ReverseFocusStem(Score& score, EditSession& session, int)
{
    // The command edits the score itself, so PendingObject is stale afterwards until FollowFocus
    // reads the note again.
    if (!notecmd::ReverseFocusStem(score, session))
        return false;
    FollowFocus(score, session);
    return true;
}

// "Reverse these stems" (window/note_commands.h).
bool ReverseGroupStems(Score& score, EditSession& session, int)
{
    if (!notecmd::ReverseGroupStems(score, session))
        return false;
    FollowFocus(score, session);
    return true;
}

bool ToggleVisibility(Score& score, EditSession& session, int) { return attrcmd::ToggleFocusVisibility(score, session); }
bool FlipFocusFlatBeam(Score& score, EditSession& session, int) { return attrcmd::ToggleFocusFlatBeam(score, session); }

// ---------------------------------------------------------------------------
// Building the menus

class TMenuBuilder {
public:
    // The builder keeps a reference to the caller's menu and appends to it, so the menu must
    // outlive the builder.
    explicit TMenuBuilder(TObjectMenu& menu) : menu_(menu) {}

    // An item that changes the focus object, checked by `checked`.
    TMenuItem& Set(const char* name, std::string caption, TItemEffect effect, int tag, bool checked)
    {
        // The check mark is computed when the menu is built and is not refreshed later. A menu has
        // to be built anew after a change.
        TMenuItem& item = Add(name, std::move(caption));
        item.effect = effect;
        item.tag = tag;
        item.checkable = true;
        item.checked = checked;
        return item;
    }
    // An item that changes the focus object without a check mark.
    TMenuItem& Act(const char* name, std::string caption, TItemEffect effect, int tag = 0)
    {
        TMenuItem& item = Add(name, std::move(caption));
        item.effect = effect;
        item.tag = tag;
        return item;
    }
    // An item that runs the window command `name`.
    TMenuItem& Command(const char* name, std::string caption) { return Add(name, std::move(caption)); }
    TMenuItem& Separator()
    {
        // Separators have neither name nor effect; Find passes over them and ChooseItem refuses
        // them.
        TMenuItem item;
        item.separator = true;
        menu_.items.push_back(item);
        return menu_.items.back();
    }

private:
    // Returns a reference into the growing item list. Callers finish with one item before they add
    // the next, since a container such as std::vector may move its elements as it grows. Keep that
    // order when adding items.
    TMenuItem& Add(const char* name, std::string caption)
    {
        TMenuItem item;
        item.name = name;
        item.caption = std::move(caption);
        menu_.items.push_back(std::move(item));
        return menu_.items.back();
    }
    TObjectMenu& menu_;
};

// "Move to previous stave" and "Move to next stave", shown with exactly one
// selected object, enabled away from the top and bottom stave of the page.
void MoveItems(const Score& score, const EditSession& session, TMenuBuilder& b)
{
    b.Separator();
    const bool one = session.SelectionCount == 1;
    TMenuItem& up = b.Command("acMoveObUp", "Move to previous stave");
    up.visible = one;
    // IsPageTop is asked only when exactly one object is selected; otherwise the item is hidden
    // and disabled together.
    up.enabled = one && !IsPageTop(score, session.FocusStave);
    TMenuItem& down = b.Command("acMoveObDn", "Move to next stave");
    down.visible = one;
    down.enabled = one && !IsPageBottom(score, session.FocusStave);
}

// The items every object menu ends with: visibility (for the kinds that
// show it), Properties (for the kinds with a dialog), the general and
// special attributes, the delete item, the notation guide.
struct TTail {
    // The menus fill this struct with designated initializers, which C++20 accepts only in
    // declaration order, so reordering these fields breaks the callers.
    bool visibility = true;
    const char* properties = "acProperties";   // null: the kind has no dialog
    const char* information = nullptr;          // an information window's command
    // Used only when deleteCaption is set.
    const char* deleteName = "acDelFocusobject";
    // Null leaves out the delete item together with the separator above it.
    const char* deleteCaption = nullptr;
    bool separatorVisible = true;
};

void Tail(const EditSession& session, TMenuBuilder& b, const TTail& tail)
{
    b.Separator().visible = tail.separatorVisible;
    if (tail.visibility) {
        // Reads the copy in PendingObject, so the caption names the opposite of the state the
        // object had when the menu was built.
        const bool invisible = session.PendingObject.has(oaInvisible);
        b.Act("acVisible", invisible ? "Make visible" : "Make invisible", ToggleVisibility).hint =
            invisible ? "Select this to make the object visible" : "Select this to make the object invisible";
    }
    if (tail.properties)
        b.Command(tail.properties, "Properties");
    if (tail.information)
        b.Command(tail.information, "Information");
    // The session is const here, so DescribeSpecialAttributes gets a local copy to work on.
    TScoreObject copy = session.PendingObject;
    b.Command("acsetGA", DescribeSpecialAttributes(copy)).tag = 999;
    if (tail.deleteCaption) {
        b.Separator();
        b.Act(tail.deleteName, tail.deleteCaption, DeleteFocusObject);
    }
    b.Separator();
    b.Act("acFocusGuide", "Notation Guide", ShowFocusGuide);
}

void ClefMenu(const Score&, const EditSession& session, TMenuBuilder& b)
{
    const TClefData& c = session.PendingObject.clef;
    const char* const names[] = {"Treble", "Bass", "Alto", "Tenor", "Percussion 1", "Percussion 2"};
    // Runs parallel to the names: "Percussion 1" stands for kind 5, and kind 4 is not offered.
    // Check marks are tested for kinds 0 to 3 alone.
    const int kinds[] = {0, 1, 2, 3, 5, 6};
    for (int k = 0; k < 6; ++k)
        b.Set("miTrebleclef", names[k], SetClefKind, kinds[k], kinds[k] <= 3 && c.clef == kinds[k]);
    b.Separator();
    // Sizes other than 1 count as normal, so exactly one of the two size items is checked.
    b.Set("miSmallclef", "Normal size", SetClefSize, 0, c.csize != 1);
    b.Set("miSmallclef", "Small", SetClefSize, 1, c.csize == 1);
    b.Separator();
    b.Set("miNooctaveclef", "No octave sign", SetClefOctave, 0, !c.oct8up && !c.oct8dn);
    b.Set("miNooctaveclef", "With octave down sign", SetClefOctave, 1, c.oct8dn);
    b.Set("miNooctaveclef", "With octave up sign", SetClefOctave, 2, c.oct8up);
    Tail(session, b, {.deleteCaption = "Delete clef"});
}

void KeysigMenu(const Score&, const EditSession& session, TMenuBuilder& b)
{
    const int ks = session.PendingObject.keysig.ks;
    for (int key = 7; key >= -7; --key) {
        // Gives "7 sharps", "1 sharp", "C major", "1 flat" and so on down to "7 flats"; the sign
        // picks the word, and a count of one picks the singular.
        const std::string caption =
            key == 0 ? "C major"
                     : std::to_string(std::abs(key)) + (key > 0 ? (key == 1 ? " sharp" : " sharps")
                                                            : (key == -1 ? " flat" : " flats"));
        b.Set("keysig7flats", caption, SetKey, key, ks == key);
    }
    Tail(session, b, {.deleteCaption = "Delete key signature"});
}

// Time signatures have no items of their own, just the common tail with its Properties dialog.
void TimesigMenu(const Score&, const EditSession& session, TMenuBuilder& b) { Tail(session, b, {.deleteCaption = "Delete time signature"}); }

void BarlineMenu(const Score& score, const EditSession& session, TMenuBuilder& b)
{
    const TBarlineData& bar = session.PendingObject.barline;
    char caption[64];
    // The longest text with a full int, "Measure number is -2147483648 (forced)", fits the 64
    // bytes, and snprintf would cut a longer one rather than overrun.
    std::snprintf(caption, sizeof caption, "%s number is %d %s", session.Window().Options().Terminology == 1 ? "Measure" : "Bar", int(bar.bn),
                  bar.fbn ? "(forced)" : "");
    TMenuItem& number = b.Command("miBarlinenumberIs", caption);
    // This line only informs: it is disabled, so ChooseItem refuses it, and it is marked as a
    // label.
    number.enabled = false;
    number.label = true;
    b.Separator();
    const char* const names[] = {"Normal", "Double",      "Dotted",     "Double Dotted", "Half",
                                 "End Section", "Repeat start", "Repeat end", "Repeat both"};
    // Runs parallel to the names in menu order, which is not the order of the codes: "Dotted" is 6
    // and "End Section" is 5. A new kind needs an entry in both arrays and a higher loop limit.
    const int kinds[] = {0, 1, 6, 7, 8, 5, 2, 3, 4};
    for (int k = 0; k < 9; ++k)
        b.Set("miBarlinekind", names[k], SetBarlineKind, kinds[k], bar.btyp == kinds[k]);
    // The binding items are kept hidden.
    TMenuItem& independent = b.Set("mibarlineindependent", "Independent", SetBarlineBinding, 1, bar.bind != 0);
    independent.visible = false;
    independent.enabled = StaveExists(score, session.CurStave) && score.Stave(session.CurStave).join != 0;
    b.Set("mibarlinesystem", "System barline", SetBarlineBinding, 0, bar.bind == 0).visible = false;
    b.Separator();
    b.Command("miForcebarnumbertobe", "Force bar number to be...");
    // A programmer's item, shown with debug option "+".
    b.Command("mibarInformation", "Advanced Information").visible = session.Window().Options().DebugOption('+');
    b.Command("acchecklastbar", "Check last " + BarWordLower(session.Window().Options().Terminology));
    Tail(session, b, {.properties = nullptr, .deleteCaption = "Delete barline"});
}

void NoteMenu(const Score& score, const EditSession& session, TMenuBuilder& b)
{
    const TScoreObject* focus = FocusPtr(score, session);
    // The note is read from the score where possible, since its links can change while the copy in
    // PendingObject stays behind; the copy serves only when there is no focus object.
    const TNoteData& n = focus ? focus->note : session.PendingObject.note;
    const bool rest = n.rest != 0;
    // d grows as note values get shorter, so this means a quaver or anything shorter, the notes
    // that can carry a beam.
    const bool short_ = n.d >= durQuaver;
    TMenuItem& beam = b.Act("acBeam", "Beam", BeamFocusNote);
    beam.visible = !rest && n.showTail;
    // The link to the left decides: a short note without one can be beamed, and one that has it
    // can be unbeamed. At most one of the two items is enabled.
    beam.enabled = short_ && n.b_lf == 0;
    TMenuItem& unbeam = b.Act("acUnbeam", "Unbeam", BeamFocusNote);
    unbeam.visible = !rest && n.showTail;
    unbeam.enabled = short_ && n.b_lf != 0;
    TMenuItem& reverse = b.Act("acReverseStem", "Reverse Stem", ReverseFocusStem);
    reverse.visible = !rest;
    // A note whose stem is neither up nor down has nothing to reverse.
    reverse.enabled = n.s == stemUp || n.s == stemDown;
    b.Act("miReversestemofall", "Reverse these stems", ReverseGroupStems);
    TMenuItem& flat = b.Set("miFlatbeam", "Flat beam", FlipFocusFlatBeam, 0, n.flatb != 0);
    flat.visible = !rest;
    // Here a link on either side is enough, unlike Beam and Unbeam, because the first note of a
    // beam has a link to the right alone.
    flat.enabled = short_ && (n.b_lf || n.b_rt);
    std::string convert = "Convert tie to curve";
    // CrossSystemTie is a marker and not an object index, so it must be ruled out before t_lf is
    // used to look up the partner. Partners of different pitch make it a slur, which changes only
    // the caption.
    if (n.t_lf != 0 && n.t_lf != CrossSystemTie) {
        const TScoreObject* partner = ObjectPtr(score, session.FocusStave, n.t_lf);
        if (partner && partner->typ == otNote && partner->note.p != n.p)
            convert = "Convert slur to curve";
    }
    b.Command("miConvertslurtocurve", convert).visible = !rest && n.t_lf != 0 && !(n.tieFlags & 0x80);
    // A rest gets no visibility item, and the separator above it is hidden as well.
    Tail(session, b, {.visibility = !rest, .deleteCaption = "Delete note", .separatorVisible = !rest});
}

void AccidentalMenu(const Score& score, const EditSession& session, TMenuBuilder& b)
{
    const TAccidentalData& a = session.PendingObject.accidental;
    struct Kind {
        const char* caption;
        int kind;
        bool quarter;
    };
    const Kind kinds[] = {{"Double sharp", 2, false},        {"Sharp", 1, false},
                          {"Natural", 0, false},             {"Flat", -1, false},
                          {"Double flat", -2, false},        {"Quarter Flat", -3, true},
                          {"Quarter Sharp", 3, true},        {"Three Quarter Flat", -4, true},
                          {"Three Quarter Sharp", 4, true}};
    const bool quarterTones = score.ScoreSettings.quartertones;
    for (const Kind& k : kinds) {
        // The nine items share one name, so they can be told apart only by caption or tag.
        TMenuItem& item = b.Set("miDoubleFlat", k.caption, SetAccidentalKind, k.kind, a.atyp == k.kind);
        if (k.quarter) {
            // With quarter tones switched off these four items are hidden and unchecked, even if
            // the accidental has such a kind.
            item.visible = quarterTones;
            item.checked = quarterTones && a.atyp == k.kind;
        }
    }
    b.Separator();
    b.Set("miCourtesy", "Normal", SetCourtesy, 0, a.paren == 0);
    b.Set("miCourtesy", "Courtesy", SetCourtesy, 1, a.paren != 0);
    b.Separator();
    b.Set("miSmallaccid", "Small", FlipAccidentalSize, 0, a.asz == 1);
    Tail(session, b, {.deleteCaption = "Delete accidental"});
}

void LineMenu(const Score& score, const EditSession& session, TMenuBuilder& b)
{
    const TLineData& l = session.PendingObject.line;
    const char* const styles[] = {"acSolid", "acDash", "acWiggly", "aclineBreak"};
    const char* const captions[] = {"Normal", "Dashed", "Wavy", "With break"};
    for (int k = 0; k < 4; ++k) {
        TMenuItem& item = b.Command(styles[k], captions[k]);
        // "With break" is an action and not a style, so it gets no check mark; the first three
        // match ltyp 0 to 2.
        item.checkable = k < 3;
        item.checked = k < 3 && l.ltyp == k;
    }
    b.Separator();
    for (int t = 0; t <= 5; ++t)
        b.Set("miLineThick", "Line thickness " + std::to_string(t), SetLineThickness, t, l.ldep == t);
    b.Separator();
    b.Command("acLineLegs", "Legs and Arrows");
    MoveItems(score, session, b);
    Tail(session, b, {.deleteCaption = "Delete line"});
}

void CurveMenu(const Score& score, const EditSession& session, TMenuBuilder& b)
{
    const TCurveData& c = session.PendingObject.curve;
    b.Set("miCurveNormal", "Normal", SetCurveNormal, 0, c.catt == 0);
    // The tag is a bit number, the test uses its mask: tag 2 belongs to mask 4. The styles
    // combine, so several can be checked, while "Normal" is checked only when no bit is set.
    b.Set("miCurveattrib", "Dotted", FlipCurveStyle, 0, c.catt & 1);
    b.Set("miCurveattrib", "Editorial", FlipCurveStyle, 1, c.catt & 2);
    b.Set("miCurveattrib", "Flat", FlipCurveStyle, 2, c.catt & 4);
    b.Separator();
    for (int t = 0; t <= 5; ++t)
        b.Set("miCurveThick", "Thickness " + std::to_string(t), SetCurveThickness, t, c.cdep == t);
    b.Separator();
    b.Command("miCreateAnchorpoint", "Create Anchor point");
    b.Command("acDelcurve", "Delete Curve");
    MoveItems(score, session, b);
    Tail(session, b, {.deleteCaption = "Delete anchor point"});
}

void SymbolRowMenu(const Score& score, const EditSession& session, TMenuBuilder& b)
{
    b.Command("miMultibarrestvalue",
              session.Window().Options().Terminology == 1 ? "Change multi-measure rest value" : "Change multi-bar rest value")
        .visible = session.PendingObject.sy == SymMultiBarRest;
    MoveItems(score, session, b);
    // No delete caption is given, so this menu has no delete item.
    Tail(session, b, {.visibility = false, .properties = nullptr});
}

void OrnamentMenu(const Score& score, const EditSession& session, TMenuBuilder& b)
{
    const TScoreObject* focus = FocusPtr(score, session);
    // Takes the arrows from the score itself, and from the copy only when no focus object is
    // found.
    const TArpeggioData& a = focus ? focus->arpeggio : session.PendingObject.arpeggio;
    b.Set("miUparrow", "Up arrow", FlipOrnamentArrow, 0, a.aup != 0);
    b.Set("miDownarrow", "Down arrow", FlipOrnamentArrow, 1, a.adn != 0);
    MoveItems(score, session, b);
    Tail(session, b, {.visibility = false});
}

std::string JoinedText(const Score& score, int stave, int object)
{
    std::string text;
    if (!StaveExists(score, stave))
        return text;
    // A text may be spread over several objects; their pieces are joined in chain order so that a
    // chord name is examined as a whole.
    for (int piece : TextChainOf(score.Stave(stave), object))
        text += std::string(TextOf(score.Stave(stave).objects[piece]));
    return text;
}

void TextMenu(const Score& score, const EditSession& session, TMenuBuilder& b)
{
    const char* const styles[] = {"miBold2", "miItalic2", "miUnderline2"};
    const char* const captions[] = {"Bold", "Italic", "Underline"};
    // May be null for an object without a font, which is why the check mark tests it before
    // looking into FontTable.
    const std::uint8_t* font = TextFontSlot(session.PendingObject);
    for (int bit = 0; bit < 3; ++bit) {
        TMenuItem& item = b.Command(styles[bit], captions[bit]);
        item.checkable = true;
        // With several objects selected the mark speaks for the selection: state 1 checks the
        // item, and state 2 hides it. With fewer, the style bit of the focus text's own font
        // decides: bit 0 bold, 1 italic, 2 underline.
        if (session.SelectionCount >= 2) {
            const int state = GetSelectionFontStyleBit(score, session, bit);
            item.visible = state != 2;
            item.checked = state == 1;
        } else {
            item.checked = font && ((score.FontTable[*font].style >> bit) & 1);
        }
    }
    b.Separator();
    b.Command("miChoosefromfavfont", "Choose from favourite fonts");
    b.Command("miChoosefromanyfont", "Choose from any font");
    b.Command("miCentertext", "Center text");
    b.Separator();
    const std::string joined = JoinedText(score, session.FocusStave, session.FocusObject);
    const bool transposable = (TextFlagsOf(session.PendingObject) >> tfTransposable) & 1;
    // Both conditions are needed: the text must be flagged transposable and its joined form must
    // be a chord name with an accidental. Otherwise the item is hidden and keeps its plain
    // caption.
    const bool chord = transposable && ChordNameHasAccidental(joined);
    TMenuItem& enharmonic =
        b.Act("miEnharmonicchange", chord ? "Enharmonic change: " + SpellChordEnharmonic(joined, true)
                                          : std::string("Enharmonic change"),
              RespellFocusChordName);
    enharmonic.visible = chord;
    // NEEDS (text type command): miTextType.
    b.Command("miTextType", "Text Type").visible = session.Window().Options().DebugOption('+');
    MoveItems(score, session, b);
    Tail(session, b, {.properties = "miTextProperties", .information = "miTextInformation", .deleteCaption = "Delete text"});
}

void HairpinMenu(const Score& score, const EditSession& session, TMenuBuilder& b)
{
    const std::uint8_t deep = session.PendingObject.hairpin.deep;
    for (int t = 0; t <= 3; ++t)
        b.Set("mihairThick", "Thickness " + std::to_string(t), SetHairpinThickness, t, deep == t);
    b.Separator();
    b.Command("acUniformHairpins", "Uniform Hairpins");
    MoveItems(score, session, b);
    Tail(session, b, {.visibility = false, .deleteCaption = "Delete hairpin"});
}

void ShapeMenu(const Score& score, const EditSession& session, TMenuBuilder& b)
{
    const TDrawobjectData& d = session.PendingObject.draw;
    // The tags are the dtyp codes that SetShapeKind expects, so their order here follows the menu
    // and not the numbers.
    b.Set("miSquare", "Square", SetShapeKind, 1, d.dtyp == 1);
    b.Set("miRectangle", "Rectangle", SetShapeKind, 2, d.dtyp == 2);
    b.Set("miCircle", "Circle", SetShapeKind, 0, d.dtyp == 0);
    b.Set("miEllipse", "Ellipse", SetShapeKind, 3, d.dtyp == 3);
    b.Separator();
    // Two independent pairs: Normal and White show dwhite, Solid and Outline show solid. One item
    // of each pair is checked.
    b.Set("miShapeNormal", "Normal", SetShapeFill, 3, d.dwhite == 0);
    b.Set("miShapeWhite", "White", SetShapeFill, 2, d.dwhite != 0);
    b.Separator();
    b.Set("miShapeSolid", "Solid", SetShapeFill, 0, d.solid != 0);
    b.Set("miShapeOutline", "Outline", SetShapeFill, 1, d.solid == 0);
    MoveItems(score, session, b);
    Tail(session, b, {.properties = nullptr, .deleteName = "acDeleteOb", .deleteCaption = "Delete shape"});
}

void TempoMenu(const Score& score, const EditSession& session, TMenuBuilder& b)
{
    // Offered for a single tempo mark with trel 0, although the effect itself can handle several
    // selected marks.
    b.Act("miChangebeatsperminute", "Change beats per minute", ChangeSelectedTempoBpm).visible =
        session.SelectionCount == 1 && session.PendingObject.tempo.trel == 0;
    MoveItems(score, session, b);
    Tail(session, b, {.visibility = false, .deleteCaption = "Delete tempo mark"});
}

// The menu of each kind that has one, by type; the text types share one.
struct TKindMenu {
    std::uint8_t type;
    const char* name;
    void (*build)(const Score& score, const EditSession& session, TMenuBuilder& b);
};
// A type without an entry gets an empty menu. A new kind of object needs a row here as well as its
// builder.
constexpr TKindMenu KindMenus[] = {
    {otClef, "pumClef", ClefMenu},
    {otKeysig, "pumkeysig", KeysigMenu},
    {otTimesig, "pumTimeSig", TimesigMenu},
    {otBarline, "pumbarline", BarlineMenu},
    {otNote, "pumNote", NoteMenu},
    {otAccidental, "pumaccidental", AccidentalMenu},
    {otLine, "pumline", LineMenu},
    {otCurve, "pumcurve", CurveMenu},
    {otSymbolRow, "pumSymbol", SymbolRowMenu},
    {otOther, "pumtwiddly", OrnamentMenu},
    {otPageText, "pumtext", TextMenu},
    {otHeadertext, "pumtext", TextMenu},
    {otFootertext, "pumtext", TextMenu},
    {otFulltext, "pumtext", TextMenu},
    {otHairpin, "pumHairpin", HairpinMenu},
    {otDrawobject, "pumshape", ShapeMenu},
    {otTempo, "pumtempo", TempoMenu},
};

// The staves a note's deletion reaches: cross-stave beams on the
// neighbours, ties across the break on the part's staves of the
// neighbouring systems.
UndoScope NoteScope(const Score& score, int s)
{
    // The record is one unbroken range, so staves between the systems are included. For stave 5
    // with partner staves 1 and 9 it covers 1 to 9. A result of 0 means there is no such system
    // and leaves the range alone.
    int low = std::max(s - 1, 1), high = std::min<int>(s + 1, score.NStaves);
    if (const int prev = PrevSystemStave(score, s))
        low = std::min(low, prev);
    if (const int next = NextSystemStave(score, s))
        high = std::max(high, next);
    return UndoScope::Staves(low, high);
}

} // namespace

// Returns the first item whose name or caption matches, or null. Several names are shared, so
// "miBarlinekind" finds "Normal"; use the caption to reach the others. The pointer is good only as
// long as the menu's items are unchanged.
const TMenuItem* TObjectMenu::Find(const std::string& itemName) const
{
    for (const TMenuItem& item : items)
        if (!item.separator && (item.name == itemName || item.caption == itemName))
            return &item;
    return nullptr;
}

bool TakeObjectForMenu(const Score& score, EditSession& session, int stave, int object)
{
    const TScoreObject* o = ObjectPtr(score, stave, object);
    // Index 0 is refused even if ObjectPtr returns something, because objects count from 1. On
    // refusal the old focus and selection stay as they were.
    if (!o || object < 1)
        return false;
    session.PendingObject = *o;
    // Entry 0 is a filler, so one selected object needs two entries. Any earlier selection is
    // dropped.
    session.Selection.assign(2, TSelectionEntry{});
    session.Selection[1] = {std::uint16_t(stave), std::uint8_t(object)};
    session.SelectionCount = 1;
    session.FocusStave = stave;
    session.FocusObject = object;
    return true;
}

TObjectMenu FocusObjectMenu(const Score& score, const EditSession& session)
{
    // The kind comes from the copy in PendingObject, so TakeObjectForMenu has to run before this.
    // The menu stays empty, without a name, when the type has no row.
    TObjectMenu menu;
    for (const TKindMenu& kind : KindMenus)
        if (kind.type == session.PendingObject.typ) {
            menu.name = kind.name;
            TMenuBuilder builder(menu);
            kind.build(score, session, builder);
        }
    return menu;
}

bool ChooseItem(Score& score, EditSession& session, const TMenuItem& item)
{
    // False also means that the item is a window command, which the caller must run by name.
    // Visibility is not tested here.
    if (!item.effect || !item.enabled)
        return false;
    return item.effect(score, session, item.tag);
}

// The guide to good notation at the focus object's topic; the score stays
// as it is.
bool ShowFocusGuide(Score& score, EditSession& session, int)
{
    // The indexes are checked first because a deletion sets them to -1. The result is false
    // throughout, since showing help changes nothing in the score.
    if (const TScoreObject* o = session.FocusObject >= 1 && session.FocusStave >= 0 ? FocusPtr(score, session) : nullptr)
        ShowHelpForDialog(o->typ);
    return false;
}

bool DeleteFocusObject(Score& score, EditSession& session, int)
{
    if (session.FocusObject < 1 || session.FocusStave < 0)
        return false;
    TScoreObject* o = FocusPtr(score, session);
    if (!o)
        return false;
    const int s = session.FocusStave;
    // Type, renumbering and scope are worked out before the deletion, because `o` may point at
    // another object, or none, once the stave has closed up.
    const int type = o->typ;
    // Barlines and multi-bar rests both affect the count of bars, so removing one shifts the
    // numbers that follow.
    const bool renumber = type == otBarline || IsMultiBarRest(*o);
    const bool note = type == otNote && !o->note.rest;
    // A rest has no beams or ties to undo, so like the other kinds it needs a record of its own
    // stave only.
    const UndoScope scope = note ? NoteScope(score, s) : UndoScope::Stave(s);
    {
        EditTransaction edit(score, session, scope);
        if (note) {
            // Beams and ties are released while the note still stands at its index; afterwards its
            // partners would keep links to an object that is gone. Being inside the transaction,
            // these changes are undone together with the deletion.
            if (o->note.d >= durQuaver && (o->note.b_lf || o->note.b_rt))
                UnbeamNote(score, s, session.FocusObject);
            if (o->note.t_lf || o->note.t_rt)
                UntieNote(score, s, session.FocusObject);
        }
        DeleteObject(score, s, session.FocusObject);
        if (note)
            TakeLastNoteFromWhatIsLeft(score, s);
        // Turns first and count into an inclusive range: first 3 with count 3 gives staves 3 to 5.
        // The max keeps the end from falling before the start when count is 0.
        edit.Changed(scope.first, scope.first + std::max(scope.count, 1) - 1);
        if (type == otDrawobject)
            edit.ChangedPage();
        // Renumbering waits for the commit, when the object is already gone. The lambda captures
        // by reference, which works because score and session outlive the transaction.
        if (renumber)
            edit.AtCommit([&score, &session] { RenumberAllBars(score, session, PerformanceTiming()); });
    }
    // The deleted object must not remain as focus or selection, so both are emptied. The pending
    // object is cleared too and then placed at the insertion point; x is set last because the
    // clearing comes before it.
    session.FocusStave = -1;
    session.FocusObject = -1;
    session.SelectionCount = 0;
    ClearObject(session.PendingObject);
    session.PendingObject.x = std::int16_t(session.InsertX);
    return true;
}

bool RespellFocusChordName(Score& score, EditSession& session, int)
{
    TScoreObject* o = FocusPtr(score, session);
    // Only kinds that carry stave text have a text to read, so the kind is checked before TextOf
    // is used.
    if (!o || session.FocusStave < 1 || !ObjectKind(o->typ).staveText)
        return false;
    // A copy of its own, because the object's text is overwritten below.
    const std::string text(TextOf(*o));
    const std::string respelled = SpellChordEnharmonic(text, false);
    // A text with no other spelling leaves the score alone and writes no undo record.
    if (respelled == text)
        return false;
    {
        EditTransaction edit(score, session, UndoScope::Stave(session.FocusStave));
        SetTextOf(*o, respelled);
        edit.Changed(session.FocusStave);
    }
    FollowFocus(score, session);
    return true;
}

bool ChangeSelectedTempoBpm(Score& score, EditSession& session, int)
{
    std::vector<std::pair<int, int>> marks;
    // Entries count from 1, and the loop is held to the vector's real size in case SelectionCount
    // is larger. Other kinds in the selection are skipped, so a mixed selection works.
    for (int k = 1; k <= session.SelectionCount && k < int(session.Selection.size()); ++k) {
        const TScoreObject* o = ObjectPtr(score, session.Selection[k].stave, session.Selection[k].object);
        if (o && o->typ == otTempo)
            marks.emplace_back(session.Selection[k].stave, session.Selection[k].object);
    }
    if (marks.empty())
        return false;
    // The first tempo mark found supplies the proposed number, even if the others differ.
    std::string answer = std::to_string(ObjectPtr(score, marks[0].first, marks[0].second)->tempo.tbpm);
    if (!InputQuery("Tempo change", "New Beats/min", answer))
        return false;
    // Digits alone pass, so an empty answer, a sign or a blank is refused before stol could throw
    // on it.
    if (answer.empty() || !std::all_of(answer.begin(), answer.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        ErrorBox("Bad number: only 0-9 allowed");
        return false;
    }
    // std::stol throws on numbers too large for a long, so an answer of more than four digits is
    // replaced by a value that fails the range check below. "0120" counts as 120, but "00120" is
    // out of range.
    const long value = answer.size() > 4 ? 100000 : std::stol(answer);
    if (value < 1 || value > 255) {
        ErrorBox("Number out of range: must be 1-255 inclusive");
        return false;
    }
    // The undo record takes one range of staves: marks on staves 2 and 6 give 2 to 6, those
    // between included.
    int low = marks[0].first, high = low;
    for (const auto& [s, i] : marks) {
        low = std::min(low, s);
        high = std::max(high, s);
    }
    // One mark with a different tempo is enough to go on. If all have the new value already, no
    // transaction is opened.
    bool changed = false;
    for (const auto& [s, i] : marks)
        changed = changed || ObjectPtr(score, s, i)->tempo.tbpm != value;
    if (!changed)
        return false;
    {
        EditTransaction edit(score, session, UndoScope::Staves(low, high));
        for (const auto& [s, i] : marks)
            ObjectPtr(score, s, i)->tempo.tbpm = std::int32_t(value);
        edit.Changed(low, high);
    }
    // The focus object may be one of the marks, so its copy is read again from the score.
    FollowFocus(score, session);
    return true;
}

} // namespace objmenu
