#include "files/object_records.h"

#include "model/object_kinds.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <unordered_map>

namespace {

constexpr std::int32_t MaxInt = 2147483647;

#define OBJ(member) std::uint16_t(offsetof(TScoreObject, member))
#define STV(member) std::uint16_t(offsetof(TStave, member))

using W = WriteWhen;
using K = FieldKind;

constexpr RecordPair Pair(const char* key, PairForm form, FieldKind kind, std::uint16_t offset,
                          WriteWhen when, std::int32_t def = 0, std::int32_t fallback = 0)
{
    return RecordPair{key, form, kind, offset, 0, when, def, fallback, nullptr, false, 0, -1};
}

// Numbers left out at 0 unless told otherwise.
constexpr RecordPair Num(const char* key, FieldKind kind, std::uint16_t offset,
                         WriteWhen when = W::UnlessDefault, std::int32_t def = 0,
                         std::int32_t fallback = 0)
{
    return Pair(key, PairForm::Number, kind, offset, when, def, fallback);
}

constexpr RecordPair Always(const char* key, FieldKind kind, std::uint16_t offset,
                            std::int32_t fallback = 0)
{
    return Num(key, kind, offset, W::Always, 0, fallback);
}

constexpr RecordPair Hex(const char* key, std::uint16_t offset)
{
    return Pair(key, PairForm::Hex, K::U8, offset, W::UnlessDefault);
}

constexpr RecordPair Flag(const char* key, std::uint16_t offset, WriteWhen when = W::UnlessDefault)
{
    return Pair(key, PairForm::Flag, K::U8, offset, when);
}

constexpr RecordPair Bit(const char* key, PairForm form, std::uint16_t offset, std::uint8_t mask)
{
    RecordPair p = Pair(key, form, K::U8, offset, W::UnlessDefault);
    p.mask = mask;
    return p;
}

constexpr RecordPair Text(const char* key, FieldKind kind, std::uint16_t offset)
{
    return Pair(key, PairForm::Text, kind, offset, W::UnlessDefault);
}

constexpr RecordPair Word(const char* key, PairForm form, std::uint16_t offset,
                          std::int32_t def = 0)
{
    return Pair(key, form, K::U8, offset, W::Always, def);
}

constexpr RecordPair If(RecordPair p, bool (*writeIf)(const void*))
{
    p.writeIf = writeIf;
    return p;
}

constexpr RecordPair FontRef(RecordPair p)
{
    p.fontRef = true;
    return p;
}

constexpr RecordPair Checked(RecordPair p, std::int32_t lo, std::int32_t hi)
{
    p.checkLo = lo;
    p.checkHi = hi;
    return p;
}

const TScoreObject& Obj(const void* record) { return *static_cast<const TScoreObject*>(record); }

bool TupletSet(const void* r) { return (Obj(r).note.dm >> 8) != 0; }
bool RowRepeats(const void* r) { return Obj(r).row.rep != 0; }
bool RelativeTempo(const void* r) { return Obj(r).tempo.trel != 0; }
bool AbsoluteTempo(const void* r) { return Obj(r).tempo.trel == 0; }
bool MidiDiffers(const void* r)
{
    const TStave& s = *static_cast<const TStave*>(r);
    return s.midiD != s.midiU;
}

bool RowHasData(const TScoreObject& o)
{
    return o.row.rot != 0 || o.row.rep != 0 || o.row.spare != 0 || o.gaset != 0;
}

// The largest distance from the page origin, in page-image pixels, that a
// y coordinate read from a file may have: far beyond any page (or all the
// staves of a score laid on one long page), and small enough that the
// drawing's sums and its print scaling stay well inside 32 bits.
constexpr std::int32_t MaxPageCoordinate = 1 << 24;

const RecordPair kCommon[] = {
    Always("x", K::S16, OBJ(x)),
    Checked(Always("y", K::S32, OBJ(y)), -MaxPageCoordinate, MaxPageCoordinate),
    Num("sy", K::U8, OBJ(sy), W::UnlessDefault, NoSymbol, NoSymbol),
    Hex("gaset", OBJ(gaset)),
};

const RecordPair kClef[] = {
    Word("clef", PairForm::Clef, OBJ(clef.clef)),
    Num("csize", K::U8, OBJ(clef.csize)),
    Flag("8up", OBJ(clef.oct8up)),
    Flag("8dn", OBJ(clef.oct8dn)),
};

const RecordPair kKeysig[] = {
    Always("ks", K::S8, OBJ(keysig.ks)),
    Flag("nat", OBJ(keysig.nat)),
};

const RecordPair kTimesig[] = {
    Always("top", K::U8, OBJ(timesig.top)),
    Always("bot", K::U8, OBJ(timesig.bot)),
    Flag("1fig", OBJ(timesig.onefig)),
    Num("spec", K::U8, OBJ(timesig.spec)),
};

const RecordPair kBarline[] = {
    Num("btyp", K::U8, OBJ(barline.btyp)),
    Num("bn", K::U16, OBJ(barline.bn)),
    Num("fbn", K::U16, OBJ(barline.fbn)),
    Flag("bind", OBJ(barline.bind)),
    Flag("show", OBJ(barline.show)),
};

const RecordPair kNote[] = {
    Always("p", K::S8, OBJ(note.p)),
    Pair("m", PairForm::Real, K::F32, OBJ(note.m), W::VerboseOnly),
    Always("s", K::U8, OBJ(note.s)),
    Word("d", PairForm::Duration, OBJ(note.d), durCrotchet),
    Flag("rest", OBJ(note.rest)),
    Num("dots", K::U8, OBJ(note.dots)),
    Num("emp", K::U8, OBJ(note.emp)),
    Num("stac", K::U8, OBJ(note.stac)),
    Num("tbars", K::U8, OBJ(note.tbars)),
    Flag("btrem", OBJ(note.btrem)),
    Flag("strem", OBJ(note.strem)),
    If(Pair("dm", PairForm::Ratio, K::U16, OBJ(note.dm), W::Always), TupletSet),
    Flag("cue", OBJ(note.cue)),
    Num("t_lf", K::U8, OBJ(note.t_lf)),
    Num("t_rt", K::U8, OBJ(note.t_rt)),
    Flag("t_ov", OBJ(note.t_ov)),
    Num("head", K::U8, OBJ(note.head)),
    Flag("white", OBJ(note.white)),
    Flag("legato", OBJ(note.legato)),
    Num("nsize", K::U8, OBJ(note.nsize)),
    Num("b_lf", K::U8, OBJ(note.b_lf)),
    Num("b_rt", K::U8, OBJ(note.b_rt)),
    Num("linc", K::S8, OBJ(note.linc)),
    Num("fbx", K::S32, OBJ(note.fbx)),
    Num("fby", K::S32, OBJ(note.fby)),
    Flag("flatb", OBJ(note.flatb)),
    Bit("flatt", PairForm::FlagBit, OBJ(note.tieFlags), 0x04),
    Bit("dottie", PairForm::FlagBit, OBJ(note.tieFlags), 0x01),
    Bit("invtie", PairForm::FlagBit, OBJ(note.tieFlags), 0x80),
    Flag("singleb", OBJ(note.singleb)),
    Flag("b_bup", OBJ(note.b_bup)),
    Flag("b_bdn", OBJ(note.b_bdn)),
    Flag("boup", OBJ(note.boup)),
    Flag("bodn", OBJ(note.bodn)),
    Num("bar", K::U16, OBJ(note.bar)),
    Pair("xautosh", PairForm::FlagOne, K::U8, OBJ(note.xautosh), W::UnlessDefault),
    Num("st", K::U8, OBJ(note.s), W::ReadOnly),
};

const RecordPair kAccidental[] = {
    Always("ap", K::S8, OBJ(accidental.ap)),
    Always("atyp", K::S8, OBJ(accidental.atyp)),
    Num("asz", K::U8, OBJ(accidental.asz)),
    Flag("a()", OBJ(accidental.paren)),
    Num("datx", K::S32, OBJ(accidental.datx)),
};

const RecordPair kLine[] = {
    Num("relx", K::S16, OBJ(line.relx)),
    Num("rely", K::S16, OBJ(line.rely)),
    Always("ltyp", K::U8, OBJ(line.ltyp)),
    Always("ldep", K::U8, OBJ(line.ldep), 1),
    Num("seg", K::U8, OBJ(line.seg)),
    Num("gap", K::U8, OBJ(line.gap)),
    Always("leg", K::U8, OBJ(line.leg)),
    Hex("legdir", OBJ(line.legdir)),
    Hex("wend", OBJ(line.wend)),
    Num("arrowtype", K::U8, OBJ(line.arrowtype)),
    Bit("lglobal", PairForm::GlobalBit, OBJ(line.lglobal), 1),
    Num("lid", K::S16, OBJ(line.lineNo), W::ReadOnly),
};

const RecordPair kCurve[] = {
    Always("cdep", K::U8, OBJ(curve.cdep), 2),
    Always("c_lf", K::U8, OBJ(curve.c_lf)),
    Always("c_rt", K::U8, OBJ(curve.c_rt)),
    Num("cminy", K::S16, OBJ(curve.cminy)),
    Num("cmaxy", K::S16, OBJ(curve.cmaxy)),
    Hex("catt", OBJ(curve.catt)),
    Num("cgrad", K::S8, OBJ(curve.cgrad), W::UnlessDefault, 90, 90),
    Bit("cglobal", PairForm::GlobalBit, OBJ(curve.cglobal), 1),
    Num("cid", K::S16, OBJ(curve.curveNo), W::ReadOnly),
    Num("cminx", K::S16, OBJ(curve.cminy), W::ReadOnly),
};

const RecordPair kSymbolRow[] = {
    Num("rot", K::U8, OBJ(row.rot)),
    Num("rep", K::U8, OBJ(row.rep)),
    Num("spare", K::U16, OBJ(row.spare)),
    Bit("oglobal", PairForm::GlobalBit, OBJ(gaset), 1),
    If(Num("repx", K::S16, OBJ(row.repx)), RowRepeats),
    If(Num("repy", K::S16, OBJ(row.repy)), RowRepeats),
};

const RecordPair kArpeggio[] = {
    Always("ntw", K::S8, OBJ(arpeggio.ntw)),
    Flag("aup", OBJ(arpeggio.aup)),
    Flag("adn", OBJ(arpeggio.adn)),
};

const RecordPair kTextPiece[] = {
    Text("text", K::Str10, OBJ(piece.text)),
    Num("link", K::U8, OBJ(piece.link)),
    FontRef(Always("font", K::U8, OBJ(piece.font))),
    Hex("tatt", OBJ(piece.tatt)),
    Num("emel", K::S16, OBJ(piece.emel)),
    Num("ttyp", K::U8, OBJ(role)),
    Pair("tal", PairForm::Letter, K::U8, OBJ(align), W::UnlessDefault),
    Pair("ftxt", PairForm::JoinedText, K::U8, 0, W::WriteOnly),
};

const RecordPair kHairpin[] = {
    Always("hwid", K::S16, OBJ(hairpin.hwid)),
    Always("high", K::S16, OBJ(hairpin.high)),
    Num("deep", K::U8, OBJ(hairpin.deep), W::UnlessDefault, 1, 1),
    Num("hvol", K::S16, OBJ(hairpin.hvol), W::UnlessDefault, 127, 127),
    Bit("hglobal", PairForm::GlobalBit, OBJ(gaset), 1),
    Num("hid", K::S16, OBJ(hairpin.hairpinNo), W::ReadOnly),
};

const RecordPair kDrawobject[] = {
    Always("dtyp", K::U8, OBJ(draw.dtyp)),
    Flag("solid", OBJ(draw.solid), W::Always),
    Flag("dwhite", OBJ(draw.dwhite)),
    Always("p1x", K::S16, OBJ(draw.p1x)),
    Num("p1y", K::S16, OBJ(draw.p1y)),
    Bit("dglobal", PairForm::GlobalBit, OBJ(draw.dglobal), 1),
};

const RecordPair kFulltext[] = {
    Text("fstr", K::Str80, OBJ(fulltext.fstr)),
    FontRef(Always("ffnt", K::U8, OBJ(fulltext.ffnt))),
    Num("flink", K::U8, OBJ(fulltext.flink)),
    Num("fangle", K::S16, OBJ(fulltext.fangle)),
    Num("fmel", K::S16, OBJ(fulltext.fmel)),
    Num("ftyp", K::U8, OBJ(role)),
    Pair("fal", PairForm::Letter, K::U8, OBJ(align), W::UnlessDefault),
    Hex("fatt", OBJ(fulltext.fatt)),
};

const RecordPair kTempo[] = {
    Word("tdur", PairForm::Duration, OBJ(tempo.tdur)),
    Num("tdots", K::U8, OBJ(tempo.tdots)),
    Flag("trel", OBJ(tempo.trel)),
    If(Word("tdur2", PairForm::Duration, OBJ(tempo.tdur2)), RelativeTempo),
    If(Num("tdots2", K::U8, OBJ(tempo.tdots2)), RelativeTempo),
    If(Num("tbpm", K::S32, OBJ(tempo.tbpm)), AbsoluteTempo),
};

const ObjectLayout kNoPairs{{}, nullptr};

const ObjectLayout kLayouts[ObjectTypeCount] = {
    {kClef, nullptr},         // 0 clef
    {kKeysig, nullptr},       // 1 ks
    {kTimesig, nullptr},      // 2 ts
    kNoPairs,                 // 3 ctime
    {kBarline, nullptr},      // 4 barl
    {kNote, nullptr},         // 5 note
    kNoPairs,                 // 6 other
    {kAccidental, nullptr},   // 7 acc
    kNoPairs,                 // 8 null
    kNoPairs,                 // 9 texto
    kNoPairs,                 // 10 tie
    {kLine, nullptr},         // 11 line
    {kCurve, nullptr},        // 12 curv
    {kSymbolRow, RowHasData}, // 13 symb
    {kArpeggio, nullptr},     // 14 twid
    kNoPairs,                 // 15 dyn
    {kTextPiece, nullptr},    // 16 text
    {kHairpin, nullptr},      // 17 hair
    {kDrawobject, nullptr},   // 18 draw
    kNoPairs,                 // 19 slur
    {kTextPiece, nullptr},    // 20 htext
    {kTextPiece, nullptr},    // 21 ftext
    {kFulltext, nullptr},     // 22 ltext
    kNoPairs,                 // 23 sname
    kNoPairs,                 // 24 arc
    {kTempo, nullptr},        // 25 tempo
    kNoPairs,                 // 26 hairend
};

// Stave header. Values that are not numbers give the fallbacks of the stave
// reader; midiD's fallback (the midiU read so far) is the reader's own.
const RecordPair kStaveLine1[] = {
    Checked(Always("sy", K::S32, STV(sy), MaxInt), -MaxPageCoordinate, MaxPageCoordinate),
    Checked(Always("miny", K::S32, STV(miny), MaxInt), -MaxPageCoordinate, MaxPageCoordinate),
    Checked(Always("maxy", K::S32, STV(maxy), MaxInt), -MaxPageCoordinate, MaxPageCoordinate),
    Always("minx", K::S16, STV(minx), MaxInt),
    Always("maxx", K::S16, STV(maxx), MaxInt),
    Text("sname", K::Str255, STV(sname)),
    Always("pagen", K::U16, STV(pagen), 1),
    Flag("pagebreak", STV(pagebreak)),
    Flag("endsec", STV(endsec)),
    Flag("invisible", STV(invisible)),
    Num("sbarn", K::U16, STV(sbarn)),
    Flag("showbn", STV(showbn)),
};

const RecordPair kStaveTracks[] = {
    Num("ptrack-4", K::U8, STV(ptrack) + 0),
    Num("ptrack-3", K::U8, STV(ptrack) + 1),
    Num("ptrack-2", K::U8, STV(ptrack) + 2),
    Num("ptrack-1", K::U8, STV(ptrack) + 3),
    Num("ptrack0", K::U8, STV(ptrack) + 4),
    Num("ptrack1", K::U8, STV(ptrack) + 5),
    Num("ptrack2", K::U8, STV(ptrack) + 6),
    Num("ptrack3", K::U8, STV(ptrack) + 7),
    Num("ptrack4", K::U8, STV(ptrack) + 8),
};

const RecordPair kStaveLine2[] = {
    Flag("join", STV(join)),
    Flag("bracket", STV(bracket)),
    Flag("brackdown", STV(brackdown)),
    Flag("brace", STV(brace)),
    Flag("sqbrace", STV(sqbrace)),
    Flag("bthru", STV(bthru)),
    Num("midiU", K::U8, STV(midiU)),
    If(Always("midiD", K::U8, STV(midiD)), MidiDiffers),
    Flag("uvol", STV(uvol)),
    Num("xpose", K::S8, STV(xpose)),
    Flag("ossia", STV(ossia)),
    Num("xtnl", K::S8, STV(xtnl), W::UnlessDefault, 0, MaxInt),
    Flag("xt2", STV(xt2)),
    Num("lines", K::U8, STV(lines), W::UnlessDefault, 5, 5),
    Checked(Num("size", K::U8, STV(size)), 0, 2),
    Checked(Always("nobj", K::U8, STV(nobj)), 0, MaxObjects),
};

#undef OBJ
#undef STV

std::string Lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

using PairMap = std::unordered_map<std::string, const RecordPair*>;

PairMap BuildObjectMap()
{
    PairMap map;
    for (const RecordPair& p : kCommon)
        map.emplace(Lower(p.key), &p);
    for (const ObjectLayout& layout : kLayouts)
        for (const RecordPair& p : layout.pairs)
            map.emplace(Lower(p.key), &p);
    return map;
}

PairMap BuildStaveMap()
{
    PairMap map;
    for (auto pairs : {std::span<const RecordPair>(kStaveLine1), std::span<const RecordPair>(kStaveTracks),
                       std::span<const RecordPair>(kStaveLine2)})
        for (const RecordPair& p : pairs)
            map.emplace(Lower(p.key), &p);
    return map;
}

const RecordPair* Find(const PairMap& map, std::string_view key)
{
    // Keys are short: the lookup string stays in the small-string buffer.
    auto it = map.find(std::string(key));
    return it == map.end() ? nullptr : it->second;
}

template <typename T>
T Load(const void* record, std::uint16_t offset)
{
    T value;
    std::memcpy(&value, static_cast<const std::uint8_t*>(record) + offset, sizeof value);
    return value;
}

template <typename T>
void Store(void* record, std::uint16_t offset, T value)
{
    std::memcpy(static_cast<std::uint8_t*>(record) + offset, &value, sizeof value);
}

std::size_t Capacity(FieldKind kind)
{
    switch (kind) {
    case K::Str10: return 10;
    case K::Str80: return 80;
    case K::Str255: return 255;
    default: return 0;
    }
}

} // namespace

std::span<const RecordPair> CommonObjectPairs() { return kCommon; }

const ObjectLayout& ObjectLayoutOf(int type)
{
    return type >= 0 && type < ObjectTypeCount ? kLayouts[type] : kNoPairs;
}

std::span<const RecordPair> StaveLine1Pairs() { return kStaveLine1; }
std::span<const RecordPair> StaveTrackPairs() { return kStaveTracks; }
std::span<const RecordPair> StaveLine2Pairs() { return kStaveLine2; }

const RecordPair* FindObjectPair(std::string_view lowerKey)
{
    static const PairMap map = BuildObjectMap();
    return Find(map, lowerKey);
}

const RecordPair* FindStavePair(std::string_view lowerKey)
{
    static const PairMap map = BuildStaveMap();
    return Find(map, lowerKey);
}

std::int32_t LoadField(const void* record, const RecordPair& pair)
{
    switch (pair.kind) {
    case K::U8: return Load<std::uint8_t>(record, pair.offset);
    case K::S8: return Load<std::int8_t>(record, pair.offset);
    case K::U16: return Load<std::uint16_t>(record, pair.offset);
    case K::S16: return Load<std::int16_t>(record, pair.offset);
    case K::S32: return Load<std::int32_t>(record, pair.offset);
    default: return 0;
    }
}

void StoreField(void* record, const RecordPair& pair, std::int32_t value)
{
    switch (pair.kind) {
    case K::U8:
    case K::S8: Store(record, pair.offset, std::uint8_t(value)); break;
    case K::U16:
    case K::S16: Store(record, pair.offset, std::uint16_t(value)); break;
    case K::S32: Store(record, pair.offset, value); break;
    case K::F32: Store(record, pair.offset, float(value)); break;
    default: break;
    }
}

std::string LoadText(const void* record, const RecordPair& pair)
{
    std::size_t capacity = Capacity(pair.kind);
    if (!capacity)
        return {};
    const auto* bytes = static_cast<const std::uint8_t*>(record) + pair.offset;
    std::size_t len = std::min<std::size_t>(bytes[0], capacity);
    return std::string(reinterpret_cast<const char*>(bytes + 1), len);
}

void StoreText(void* record, const RecordPair& pair, std::string_view text)
{
    std::size_t capacity = Capacity(pair.kind);
    if (!capacity)
        return;
    auto* bytes = static_cast<std::uint8_t*>(record) + pair.offset;
    std::size_t n = std::min(text.size(), capacity);
    bytes[0] = std::uint8_t(n);
    std::memcpy(bytes + 1, text.data(), n);
    std::memset(bytes + 1 + n, 0, capacity - n);
}

void ResetObjectForType(TScoreObject& object, int type)
{
    const std::int16_t x = object.x;
    const std::int32_t y = object.y;
    const std::uint8_t sy = object.sy;
    const std::uint8_t gaset = object.gaset;
    std::memset(static_cast<void*>(&object), 0, sizeof object);
    object.x = x;
    object.y = y;
    object.sy = sy;
    object.gaset = gaset;
    object.typ = std::uint8_t(type);
    for (const RecordPair& p : ObjectLayoutOf(type).pairs)
        if (p.def != 0 && p.when != W::ReadOnly && p.form != PairForm::Text)
            StoreField(&object, p, p.def);
}

const char* const DurationWords[DurationWordCount] = {
    "2", "1", "1/2", "1/4", "1/8", "1/16", "1/32", "1/64", "0",
};

const char* DurationWord(int code)
{
    return code >= 0 && code < DurationWordCount ? DurationWords[code] : DurationWords[durCrotchet];
}

int DurationCodeOf(std::string_view keyword)
{
    for (int i = 0; i < DurationWordCount; ++i)
        if (keyword == DurationWords[i])
            return i;
    return durCrotchet;
}

const char* ClefWord(int kind)
{
    return kind >= 0 && kind < ClefKindCount ? ClefKeywords[kind] : ClefKeywords[ckNone];
}

int ClefKindOf(std::string_view keyword)
{
    std::string upper(keyword);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    for (int i = 0; i < ClefKindCount; ++i)
        if (upper == ClefKeywords[i])
            return i;
    return ckNone;
}

char AlignmentLetter(int align)
{
    return align >= 0 && align <= 2 ? "LCR"[align] : 'L';
}

int AlignmentOf(std::string_view letter)
{
    if (letter.empty())
        return 0;
    std::size_t at = std::string_view("LCR").find(letter);
    return at == std::string_view::npos ? 0 : int(at);
}

int ObjectTypeOfKeyword(std::string_view keyword)
{
    std::string lower = Lower(keyword);
    for (int t = 0; t < ObjectTypeCount; ++t)
        if (lower == ObjectKind(t).keyword)
            return t;
    return otClef;
}

std::string EscapeText(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        switch (static_cast<unsigned char>(c)) {
        case 27: out += "`#"; break;
        case 28: out += "`n"; break;
        case 29: out += "`b"; break;
        case 30: out += "` "; break;
        case 34: out += "`Q"; break;
        case 96: out += "``"; break;
        default: out += c; break;
        }
    }
    return out;
}

std::string UnescapeText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '`' || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        char marker = text[++i];
        switch (marker) {
        case '#': out += char(27); break;
        case 'n': out += char(28); break;
        case 'b': out += char(29); break;
        case ' ': out += char(30); break;
        case 'Q': out += '"'; break;
        case '`': out += '`'; break;
        default:
            out += c;
            out += marker;
            break;
        }
    }
    return out;
}
