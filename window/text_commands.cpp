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

const char* const AlignmentNames[] = {"Left", "Centre", "Right", "No change", "Nothing"};

bool IsTextHead(int stave, int object)
{
    if (stave < 0 || stave > NStaves || !Staves[stave] || object < 1 || object > Stave(stave).nobj)
        return false;
    const TScoreObject& o = Stave(stave).objects[object];
    return IsTextObjectType(o.typ) && !IsContinuationPiece(o);
}

std::uint8_t& FontByte(TScoreObject& o)
{
    return *TextBytesOf(o).font;
}

std::uint8_t& FlagByte(TScoreObject& o)
{
    return *TextBytesOf(o).flags;
}

// The staves of the texts, first..last.
UndoScope ScopeOf(const std::vector<TTextRef>& texts)
{
    int first = texts.front().stave;
    int last = first;
    for (const TTextRef& t : texts) {
        first = std::min(first, t.stave);
        last = std::max(last, t.stave);
    }
    return first == last ? UndoScope::Stave(first) : UndoScope::Staves(first, last);
}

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
    return flags != before;
}

// 1 when every text has the bit, 0 when none has, else 2.
int CommonBit(const std::vector<TTextRef>& texts, int bit)
{
    int common = -1;
    for (const TTextRef& t : texts) {
        const int value = (TextFlagsOf(Stave(t.stave).objects[t.object]) >> bit) & 1;
        if (common < 0)
            common = value;
        else if (common != value)
            return 2;
    }
    return common < 0 ? 2 : common;
}

} // namespace

std::string AlignmentName(int align)
{
    if (align < 0 || align > AlignNothing)
        return std::to_string(align);
    if (align == taCentre && settings::Terminology == 1)
        return "Center";
    return AlignmentNames[align];
}

std::string RoleName(int role)
{
    if (role < 0 || role >= TextRoleCount)
        return std::to_string(role);
    return TextRoleNames[role];
}

bool IsTextObjectType(int type)
{
    return type == otPageText || type == otHeadertext || type == otFootertext || type == otFulltext;
}

std::vector<TTextRef> TextsInHand()
{
    std::vector<TTextRef> texts;
    if (SelectionCount >= 2) {
        for (int k = 1; k <= SelectionCount && k < int(Selection.size()); ++k) {
            const TSelectionEntry& e = Selection[std::size_t(k)];
            if (IsTextHead(e.stave, e.object))
                texts.push_back({e.stave, e.object});
        }
    } else if (IsTextHead(FocusStave, FocusObject)) {
        texts.push_back({FocusStave, FocusObject});
    } else if (SelectionCount == 1 && Selection.size() > 1 && IsTextHead(Selection[1].stave, Selection[1].object)) {
        texts.push_back({Selection[1].stave, Selection[1].object});
    }
    return texts;
}

bool ToggleTextStyle(int bit)
{
    if (bit < 0 || bit > 2)
        return false;
    const std::vector<TTextRef> texts = TextsInHand();
    if (texts.empty())
        return false;
    EditTransaction edit(TheScore, TheSession, ScopeOf(texts));
    for (const TTextRef& t : texts) {
        std::uint8_t& font = FontByte(Stave(t.stave).objects[t.object]);
        TFont changed = FontTable[font];
        changed.style ^= std::uint8_t(1u << bit);
        font = std::uint8_t(AddFont(TheScore, changed));
    }
    Touch(edit, texts, false);
    return true;
}

bool SetTextsFont(const TFont& font, TFontParts keep)
{
    const std::vector<TTextRef> texts = TextsInHand();
    if (texts.empty())
        return false;
    EditTransaction edit(TheScore, TheSession, ScopeOf(texts));
    for (const TTextRef& t : texts) {
        std::uint8_t& slot = FontByte(Stave(t.stave).objects[t.object]);
        const TFont& own = FontTable[slot];
        TFont next = font;
        if (keep.face)
            next.name = own.name;
        if (keep.size)
            next.size = own.size;
        if (keep.style)
            next.style = own.style;
        slot = std::uint8_t(AddFont(TheScore, next));
    }
    Touch(edit, texts, false);
    return true;
}

bool ToggleFocusTextTransposable()
{
    if (!IsTextHead(FocusStave, FocusObject))
        return false;
    TScoreObject& o = Stave(FocusStave).objects[FocusObject];
    if (!ObjectKind(o.typ).staveText)
        return false;
    EditTransaction edit(TheScore, TheSession, UndoScope::Stave(FocusStave));
    FlagByte(o) ^= std::uint8_t(1u << tfTransposable);
    Touch(edit, {{FocusStave, FocusObject}}, false);
    return true;
}

bool CentreFocusText(int pageWidth)
{
    if (!IsTextHead(FocusStave, FocusObject))
        return false;
    TScoreObject& o = Stave(FocusStave).objects[FocusObject];
    const int width = ScoreTextWidth(FontTable[FontByte(o)], JoinedObjectText(TheScore, FocusStave, FocusObject));
    const int x = (pageWidth - width) / 2;
    EditTransaction edit(TheScore, TheSession, UndoScope::Stave(FocusStave));
    o.x = std::int16_t(std::clamp(x, -32768, 32767));
    Touch(edit, {{FocusStave, FocusObject}}, false);
    return true;
}

TTextAttributePresets TextAttributePresets()
{
    TTextAttributePresets presets;
    const std::vector<TTextRef> texts = TextsInHand();
    if (texts.empty())
        return presets;
    presets.global = CommonBit(texts, tfGlobal);
    presets.immobile = CommonBit(texts, tfImmobile);
    presets.transposable = CommonBit(texts, tfTransposable);
    presets.boxed = CommonBit(texts, tfBoxed);
    const TScoreObject& first = Stave(texts.front().stave).objects[texts.front().object];
    presets.role = first.role;
    presets.align = first.align;
    for (const TTextRef& t : texts) {
        const TScoreObject& o = Stave(t.stave).objects[t.object];
        if (o.role != first.role)
            presets.role = trNoChange;
        if (o.align != first.align)
            presets.align = AlignNoChange;
        presets.lines.push_back(DecodeTextSpaces(JoinedObjectText(TheScore, t.stave, t.object))
                                + FullTextUnderscoreMark(TheScore, t.stave, t.object));
    }
    presets.font = FontTable[TextBytesOf(Stave(texts.front().stave).objects[texts.front().object]).font[0]];
    return presets;
}

bool ApplyTextAttributes(const TTextAttributeAnswers& answers)
{
    const std::vector<TTextRef> texts = TextsInHand();
    if (texts.empty())
        return false;
    EditTransaction edit(TheScore, TheSession, ScopeOf(texts));
    std::vector<TScoreObject> before;
    for (const TTextRef& t : texts)
        before.push_back(Stave(t.stave).objects[t.object]);

    // The texts first: one that no longer fits its stave refuses the whole
    // edit, and every stave goes back to what it held.
    std::vector<std::pair<int, TStave>> kept;
    auto keep = [&kept](int stave) {
        for (const auto& k : kept)
            if (k.first == stave)
                return;
        kept.emplace_back(stave, Stave(stave));
    };
    bool changed = false;
    for (std::size_t k = 0; k < texts.size() && k < answers.lines.size(); ++k) {
        const TTextRef& t = texts[k];
        // The line as the dialog showed it is no change.
        const std::string& line = answers.lines[k];
        if (line == DecodeTextSpaces(JoinedObjectText(TheScore, t.stave, t.object)) + FullTextUnderscoreMark(TheScore, t.stave, t.object))
            continue;
        keep(t.stave);
        if (!SetTextObjectText(TheScore, t.stave, t.object, EncodeTextSpaces(line))) {
            for (const auto& [stave, record] : kept)
                Stave(stave) = record;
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
        fontSlot = std::uint8_t(AddFont(TheScore, *answers.font));
    for (std::size_t k = 0; k < texts.size(); ++k) {
        const TTextRef& t = texts[k];
        TScoreObject& o = Stave(t.stave).objects[t.object];
        std::uint8_t& flags = FlagByte(o);
        SetBit(flags, tfBoxed, answers.boxed);
        SetBit(flags, tfTransposable, answers.transposable);
        SetBit(flags, tfGlobal, answers.global);
        SetBit(flags, tfImmobile, answers.immobile);
        if (o.typ == otFulltext)
            TextFlagsToObjectFlags(flags, o.gaset);
        else
            o.set(oaGlobal, (flags >> tfGlobal) & 1);
        if (answers.role != trNoChange && answers.role >= 0 && answers.role < TextRoleCount)
            o.role = std::uint8_t(answers.role);
        if (answers.align != AlignNoChange && answers.align >= 0 && answers.align <= AlignNothing)
            o.align = std::uint8_t(answers.align);
        if (fontSlot)
            FontByte(o) = *fontSlot;
        changed = changed || std::memcmp(&before[k], &o, sizeof o) != 0;
    }
    if (!changed) {
        edit.Cancel();
        return false;
    }
    Touch(edit, texts, true);
    return true;
}

TTextFacts TextFacts(int stave, int object)
{
    TTextFacts facts;
    if (stave < 0 || stave > NStaves || !Staves[stave] || object < 1 || object > Stave(stave).nobj)
        return facts;
    TScoreObject& o = Stave(stave).objects[object];
    facts.role = o.role;
    facts.alignment = AlignmentName(o.align);
    if (!IsTextObjectType(o.typ))
        return facts;
    facts.text = JoinedObjectText(TheScore, stave, object);
    const TFont& font = FontTable[FontByte(o)];
    facts.fontName = font.name + " (" + FontStyleLetters(font.style) + ")";
    facts.fontSize = font.size;
    facts.attributes = ObjectFlagsText(FlagByte(o));
    facts.objectCount = int(TextChainOf(Stave(stave), object).size());
    return facts;
}

} // namespace textcmd
