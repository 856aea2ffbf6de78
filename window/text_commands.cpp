/*
 * Edits and describes text objects already stored in the score. TextsInHand turns the selection or
 * the focus into a list of text heads, and the style, font and attribute functions work through
 * that list, while centring and the transposable toggle take the focus object alone. Each writer
 * opens an EditTransaction before its first write and ends by naming the staves concerned through
 * Touch. A text holds its font as a byte-sized slot in the score's font table, so changing a font
 * means passing a complete font to AddFont and storing the slot it returns.
 */
#include "window/text_commands.h"

#include "model/edit_transaction.h"
#include "model/font_text.h"
#include "model/fonts.h"
#include "model/messages.h"
#include "model/object_kinds.h"
#include "model/object_queries.h"
#include "model/selection.h"
#include "model/services.h"
#include "model/strings.h"
#include "model/text_objects.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace textcmd {

namespace {

// Indexed directly by the alignment byte: entry 3 belongs to AlignNoChange and entry 4 to
// AlignNothing, which is also the upper bound AlignmentName checks. Order and constants must
// change together.
const char* const AlignmentNames[] = {"Left", "Centre", "Right", "No change", "Nothing"};

// Stave 0 is accepted, but objects count from 1. The bounds are tested before the object is read,
// and continuation pieces are refused so that a chained text is reached only through its head.
bool IsTextHead(const Score& score, int stave, int object)
{
    if (stave < 0 || stave > score.NStaves || !score.Staves[stave] || object < 1 || object > score.Stave(stave).nobj)
        return false;
    const TScoreObject& o = score.Stave(stave).objects[object];
    return IsTextPieceType(o.typ) && !IsContinuationPiece(o);
}

// The object must be a text piece, because the pointer is used without a test. The result is a
// reference, so assigning to it moves the object to another font slot.
std::uint8_t& FontByte(TScoreObject& o)
{
    return *TextBytesOf(o).font;
}

// Same precondition as FontByte; callers alter the stored flags through the reference.
std::uint8_t& FlagByte(TScoreObject& o)
{
    return *TextBytesOf(o).flags;
}

// The staves of the texts, first..last.
UndoScope ScopeOf(const std::vector<TTextRef>& texts)
{
    // The list must not be empty, which callers ensure by returning early. Texts on staves 4, 2
    // and 3 give the range 2 to 4.
    int first = texts.front().stave;
    int last = first;
    for (const TTextRef& t : texts) {
        first = std::min(first, t.stave);
        last = std::max(last, t.stave);
    }
    return first == last ? UndoScope::Stave(first) : UndoScope::Staves(first, last);
}

// Only ApplyTextAttributes, which can replace the text itself, asks for repack; the other callers
// write font, flag or position values in place and need just a repaint.
void Touch(EditTransaction& edit, const std::vector<TTextRef>& texts, bool repack)
{
    for (const TTextRef& t : texts) {
        if (repack)
            edit.Changed(t.stave);
        else
            edit.Repaint(t.stave);
        // The page-level stave's texts appear on every page.
        if (t.stave == 0)
            edit.ChangedPage();
    }
}

// Answer 1 sets, 0 clears the bit; any other answer leaves it.
bool SetBit(std::uint8_t& flags, int bit, int answer)
{
    if (answer != 0 && answer != 1)
        return false;
    const std::uint8_t mask = std::uint8_t(1u << bit);
    const std::uint8_t before = flags;
    flags = answer ? std::uint8_t(flags | mask) : std::uint8_t(flags & ~mask);
    // Tells whether the byte really changed: setting a bit that is already set gives false.
    return flags != before;
}

// 1 when every text has the bit, 0 when none has, else 2.
int CommonBit(const Score& score, const std::vector<TTextRef>& texts, int bit)
{
    // -1 means no text looked at yet. Bits 1, 1, 0 return 2 at the third text, and an empty list
    // also ends as 2.
    int common = -1;
    for (const TTextRef& t : texts) {
        const int value = (TextFlagsOf(score.Stave(t.stave).objects[t.object]) >> bit) & 1;
        if (common < 0)
            common = value;
        else if (common != value)
            return 2;
    }
    return common < 0 ? 2 : common;
}

} // namespace

std::string AlignmentName(int align, std::uint8_t terminology)
{
    if (align < 0 || align > AlignNothing)
        return std::to_string(align);
    if (align == taCentre && terminology == 1)
        return "Center";
    return AlignmentNames[align];
}

std::string RoleName(int role)
{
    if (role < 0 || role >= TextRoleCount)
        return std::to_string(role);
    return TextRoleNames[role];
}

// With two or more objects selected the focus is ignored, even if none of them is a text.
// Otherwise the focus text wins, and a single selected text is used only when the focus is not a
// text head.
std::vector<TTextRef> TextsInHand(const Score& score, const EditSession& session)
{
    std::vector<TTextRef> texts;
    if (session.SelectionCount >= 2) {
        // Entries are read from slot 1 on; the second bound stops the loop if the count exceeds
        // what the vector holds.
        for (int k = 1; k <= session.SelectionCount && k < int(session.Selection.size()); ++k) {
            const TSelectionEntry& e = session.Selection[std::size_t(k)];
            if (IsTextHead(score, e.stave, e.object))
                texts.push_back({e.stave, e.object});
        }
    } else if (IsTextHead(score, session.FocusStave, session.FocusObject)) {
        texts.push_back({session.FocusStave, session.FocusObject});
    } else if (session.SelectionCount == 1 && session.Selection.size() > 1 && IsTextHead(score, session.Selection[1].stave, session.Selection[1].object)) {
        texts.push_back({session.Selection[1].stave, session.Selection[1].object});
    }
    return texts;
}

bool ToggleTextStyle(Score& score, EditSession& session, int bit)
{
    if (bit < 0 || bit > 2)
        return false;
    const std::vector<TTextRef> texts = TextsInHand(score, session);
    if (texts.empty())
        return false;
    EditTransaction edit(score, session, ScopeOf(texts));
    for (const TTextRef& t : texts) {
        std::uint8_t& font = FontByte(score.Stave(t.stave).objects[t.object]);
        // Works on a copy, since other texts may use the same table slot. The flip is made per
        // text: with bit 1, style 3 becomes 1 while style 1 becomes 3, so a mixed selection stays
        // mixed.
        TFont changed = score.FontTable[font];
        changed.style ^= std::uint8_t(1u << bit);
        font = std::uint8_t(AddFont(score, changed));
    }
    Touch(edit, texts, false);
    return true;
}

bool SetTextsFont(Score& score, EditSession& session, const TFont& font, TFontParts keep)
{
    const std::vector<TTextRef> texts = TextsInHand(score, session);
    if (texts.empty())
        return false;
    EditTransaction edit(score, session, ScopeOf(texts));
    for (const TTextRef& t : texts) {
        std::uint8_t& slot = FontByte(score.Stave(t.stave).objects[t.object]);
        // This refers into the font table, so the kept parts are copied into next before AddFont
        // gets to work on that table.
        const TFont& own = score.FontTable[slot];
        TFont next = font;
        if (keep.face)
            next.name = own.name;
        if (keep.size)
            next.size = own.size;
        if (keep.style)
            next.style = own.style;
        slot = std::uint8_t(AddFont(score, next));
    }
    Touch(edit, texts, false);
    return true;
}

bool ToggleFocusTextTransposable(Score& score, EditSession& session)
{
    if (!IsTextHead(score, session.FocusStave, session.FocusObject))
        return false;
    TScoreObject& o = score.Stave(session.FocusStave).objects[session.FocusObject];
    if (!ObjectKind(o.typ).staveText)
        return false;
    EditTransaction edit(score, session, UndoScope::Stave(session.FocusStave));
    // The object's attribute turns with the text's flag: packing joins the
    // two, and would otherwise turn the flag back on, outside any edit.
    std::uint8_t& flags = FlagByte(o);
    flags ^= std::uint8_t(1u << tfTransposable);
    // Read after the flip, so the order matters: with bit value 4, flags 1 become 5 and set the
    // attribute, while flags 5 become 1 and clear it.
    o.set(oaTransposable, (flags >> tfTransposable) & 1);
    Touch(edit, {{session.FocusStave, session.FocusObject}}, false);
    return true;
}

bool CentreFocusText(Score& score, EditSession& session, int pageWidth)
{
    if (!IsTextHead(score, session.FocusStave, session.FocusObject))
        return false;
    TScoreObject& o = score.Stave(session.FocusStave).objects[session.FocusObject];
    // Measures the joined text of the whole chain, as the head's own piece may be only its
    // beginning.
    const int width = ScoreTextWidth(score.FontTable[FontByte(o)], JoinedObjectText(score, session.FocusStave, session.FocusObject));
    // A page of 1000 and a text of 300 give x = 350. A text wider than the page gives a negative x
    // and overhangs both sides.
    const int x = (pageWidth - width) / 2;
    EditTransaction edit(score, session, UndoScope::Stave(session.FocusStave));
    // x is stored in 16 bits, so it is clamped before narrowing.
    o.x = std::int16_t(std::clamp(x, -32768, 32767));
    Touch(edit, {{session.FocusStave, session.FocusObject}}, false);
    return true;
}

TTextAttributePresets TextAttributePresets(Score& score, const EditSession& session)
{
    TTextAttributePresets presets;
    const std::vector<TTextRef> texts = TextsInHand(score, session);
    if (texts.empty())
        return presets;
    presets.global = CommonBit(score, texts, tfGlobal);
    presets.immobile = CommonBit(score, texts, tfImmobile);
    presets.transposable = CommonBit(score, texts, tfTransposable);
    presets.boxed = CommonBit(score, texts, tfBoxed);
    const TScoreObject& first = score.Stave(texts.front().stave).objects[texts.front().object];
    presets.role = first.role;
    presets.align = first.align;
    // Each text is compared with the first one, not with the running preset, so a difference once
    // found is not undone by a later text that matches.
    for (const TTextRef& t : texts) {
        const TScoreObject& o = score.Stave(t.stave).objects[t.object];
        if (o.role != first.role)
            presets.role = trNoChange;
        if (o.align != first.align)
            presets.align = AlignNoChange;
        // ApplyTextAttributes rebuilds this same string to detect an untouched line, so both
        // expressions must stay alike.
        presets.lines.push_back(DecodeTextSpaces(JoinedObjectText(score, t.stave, t.object))
                                + FullTextUnderscoreMark(score, t.stave, t.object));
    }
    presets.font = score.FontTable[TextBytesOf(score.Stave(texts.front().stave).objects[texts.front().object]).font[0]];
    return presets;
}

// Answer lines are matched to texts by position, so the texts in hand must be the same as when the
// presets were read. Lines are written in a first pass, which can be refused; flags, role,
// alignment and font follow in a second.
bool ApplyTextAttributes(Score& score, EditSession& session, const TTextAttributeAnswers& answers)
{
    const std::vector<TTextRef> texts = TextsInHand(score, session);
    if (texts.empty())
        return false;
    EditTransaction edit(score, session, ScopeOf(texts));
    // Whole objects are copied before anything is written, so the second pass can tell by
    // comparison whether an answer altered one.
    std::vector<TScoreObject> before;
    for (const TTextRef& t : texts)
        before.push_back(score.Stave(t.stave).objects[t.object]);

    // The texts first: one that no longer fits its stave refuses the whole
    // edit, and every stave goes back to what it held.
    std::vector<std::pair<int, TStave>> kept;
    // Saves a stave only the first time it is touched. A second copy, taken after an earlier text
    // on that stave was rewritten, would restore the half-edited state.
    auto keep = [&score, &kept](int stave) {
        for (const auto& k : kept)
            if (k.first == stave)
                return;
        kept.emplace_back(stave, score.Stave(stave));
    };
    bool changed = false;
    for (std::size_t k = 0; k < texts.size() && k < answers.lines.size(); ++k) {
        const TTextRef& t = texts[k];
        // The line as the dialog showed it is no change.
        const std::string& line = answers.lines[k];
        if (line == DecodeTextSpaces(JoinedObjectText(score, t.stave, t.object)) + FullTextUnderscoreMark(score, t.stave, t.object))
            continue;
        keep(t.stave);
        if (!SetTextObjectText(score, t.stave, t.object, EncodeTextSpaces(line))) {
            for (const auto& [stave, record] : kept)
                score.Stave(stave) = record;
            edit.Cancel();
            if (MessageBoxes* boxes = GetMessageBoxes())
                boxes->Show(MessageKind::Warning, "Warning",
                            LoadStr(kMsgStaveTooFullForText) + "\n\nThe text was not changed.");
            return false;
        }
        changed = true;
    }

    // A new font goes into the table once, after the texts are known to fit.
    std::optional<std::uint8_t> fontSlot;
    if (answers.font)
        fontSlot = std::uint8_t(AddFont(score, *answers.font));
    for (std::size_t k = 0; k < texts.size(); ++k) {
        const TTextRef& t = texts[k];
        TScoreObject& o = score.Stave(t.stave).objects[t.object];
        std::uint8_t& flags = FlagByte(o);
        SetBit(flags, tfBoxed, answers.boxed);
        SetBit(flags, tfTransposable, answers.transposable);
        SetBit(flags, tfGlobal, answers.global);
        SetBit(flags, tfImmobile, answers.immobile);
        // Must follow the SetBit calls, because it carries the finished flags over to the object's
        // own attributes: a full text hands over its flag byte, other texts just the global bit.
        if (o.typ == otFulltext)
            TextFlagsToObjectFlags(flags, o.gaset);
        else
            o.set(oaGlobal, (flags >> tfGlobal) & 1);
        if (answers.role != trNoChange && answers.role >= 0 && answers.role < TextRoleCount)
            o.role = std::uint8_t(answers.role);
        // AlignNoChange is 3 and lies inside the valid range, so it needs its own test;
        // AlignNothing, 4, is a value that can be stored.
        if (answers.align != AlignNoChange && answers.align >= 0 && answers.align <= AlignNothing)
            o.align = std::uint8_t(answers.align);
        if (fontSlot)
            FontByte(o) = *fontSlot;
        // Compares bytes rather than answers: boxed = 1 on a text already boxed is no change.
        changed = changed || std::memcmp(&before[k], &o, sizeof o) != 0;
    }
    if (!changed) {
        edit.Cancel();
        return false;
    }
    Touch(edit, texts, true);
    return true;
}

// Accepts continuation pieces and objects that are not texts, unlike IsTextHead. An invalid
// position returns the default facts.
TTextFacts TextFacts(Score& score, int stave, int object, std::uint8_t terminology)
{
    TTextFacts facts;
    if (stave < 0 || stave > score.NStaves || !score.Staves[stave] || object < 1 || object > score.Stave(stave).nobj)
        return facts;
    TScoreObject& o = score.Stave(stave).objects[object];
    facts.role = o.role;
    facts.alignment = AlignmentName(o.align, terminology);
    // Other objects keep just the role and alignment filled in above; FontByte and FlagByte below
    // require a text piece.
    if (!IsTextPieceType(o.typ))
        return facts;
    facts.text = JoinedObjectText(score, stave, object);
    const TFont& font = score.FontTable[FontByte(o)];
    facts.fontName = font.name + " (" + FontStyleLetters(font.style) + ")";
    facts.fontSize = font.size;
    facts.attributes = ObjectFlagsText(FlagByte(o));
    facts.objectCount = int(TextChainOf(score.Stave(stave), object).size());
    return facts;
}

} // namespace textcmd
