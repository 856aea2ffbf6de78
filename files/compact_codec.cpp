/*
 * Translates score objects between their in-memory records and the little-endian 20-byte records
 * of the older format. ExpandObjectRecord and CompactObjectRecord treat the common header fields
 * themselves, copy as many plain data bytes as the object's kind allows, and then call the
 * function pair that the kind's older form selects. Both directions clear the whole target first,
 * so what nothing writes comes out as zero.
 */
#include "files/compact_codec.h"

#include "model/lookups.h"
#include "model/object_kinds.h"

#include <algorithm>
#include <cstring>

namespace {

std::int16_t GetInt16(const std::uint8_t* p)
{
    // The bytes are joined unsigned and only then read as signed, so FE FF gives 0xFFFE and comes
    // back as -2.
    return std::int16_t(std::uint16_t(p[0] | (p[1] << 8)));
}

void PutInt16(std::uint8_t* p, int value)
{
    p[0] = std::uint8_t(value & 0xFF);
    p[1] = std::uint8_t((value >> 8) & 0xFF);
}

// Bytes of the note block.
enum : std::size_t {
    nbDuration = 0,
    nbPitch = 1,
    nbDots = 2,        // bits 0-1 dots, 2-7 the tuplet's second number
    nbStem = 3,        // bits 0-1 stem, 2-7 the tuplet's first number
    nbBeamBack = 4,
    nbBeamOn = 5,
    nbFlags = 6,       // rest, small, tremolo bars, btrem, acciaccatura, xautosh
    nbMarks = 7,       // staccato, emphasis, white
    nbBeamFlags = 8,
    nbTieBack = 9,
    nbTieOn = 10,
    nbTieOver = 11,
    nbHead = 12,
    nbLength = 13,
};

constexpr std::uint8_t TailBit = 0x04;       // staccato at the tail
constexpr std::uint8_t EmphasisTail = 0x40;  // emphasis at the tail

std::uint8_t StaccatoCode(std::uint8_t stac)
{
    // Values 3 and 4 are 1 and 2 with the tail bit added: 3 is stored as 1 + 4 = 5, and
    // StaccatoFromCode turns 5 back into 3.
    switch (stac) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 1 | TailBit;
    case 4: return 2 | TailBit;
    default: return 0;
    }
}

std::uint8_t StaccatoFromCode(int code)
{
    switch (code) {
    case 1: return 1;
    case 2: return 2;
    case 5: return 3;
    case 6: return 4;
    default: return 0;
    }
}

std::uint8_t EmphasisBits(std::uint8_t emp)
{
    // One of bits 3 to 5 names the sign and bit 6 adds the tail. Value 5 gives 0x10 + 0x40 = 0x50;
    // shifted down by three when unpacking that is 10, which EmphasisFromBits maps back to 5.
    switch (emp) {
    case 1: return 0x08;
    case 2: return 0x10;
    case 3: return 0x20;
    case 4: return 0x08 | EmphasisTail;
    case 5: return 0x10 | EmphasisTail;
    case 6: return 0x20 | EmphasisTail;
    default: return 0;
    }
}

// Bits 3-6 of the marks byte read as a number 0..15.
std::uint8_t EmphasisFromBits(int bits)
{
    switch (bits) {
    case 1: return 1;
    case 2: return 2;
    case 4: return 3;
    case 9: return 4;
    case 10: return 5;
    case 12: return 6;
    default: return 0;
    }
}

} // namespace

void SetByteBit(std::uint8_t& byte, int n)
{
    // n must be 0 to 7; a higher bit is cut off by the cast and leaves the byte as it was.
    byte = std::uint8_t(byte | (1u << n));
}

// ---------------------------------------------------------------------------
// Note blocks

void UnpackNoteAttributes(const NoteBlock& b, TNoteData& note)
{
    std::memset(static_cast<void*>(&note), 0, sizeof note);
    note.d = b[nbDuration];
    note.p = std::int8_t(b[nbPitch]);
    note.dots = b[nbDots] & 3;
    note.s = b[nbStem] & 3;
    // The first number goes to the low byte and the second to the high byte: 3 in the stem byte
    // and 2 in the dots byte make dm 0x0203.
    note.dm = std::uint16_t((b[nbStem] >> 2) | ((b[nbDots] >> 2) << 8));
    note.b_lf = b[nbBeamBack];
    note.b_rt = b[nbBeamOn];

    const std::uint8_t flags = b[nbFlags];
    note.rest = flags & 1;
    note.tbars = (flags >> 2) & 7;
    note.btrem = (flags >> 5) & 1;
    note.xautosh = (flags >> 7) & 1;
    note.cue = (flags >> 1) & 1;
    note.nsize = note.cue ? 1 : 0;
    // Bit 6 is tested last, so it wins over the small-note bit. PackNoteAttributes sets at most
    // one of the two.
    if (flags & 0x40)
        note.nsize = 5;

    const std::uint8_t marks = b[nbMarks];
    note.stac = StaccatoFromCode(marks & 7);
    note.emp = EmphasisFromBits((marks >> 3) & 15);
    note.white = (marks >> 7) & 1;

    const std::uint8_t beams = b[nbBeamFlags];
    note.b_bdn = beams & 1;
    note.b_bup = (beams >> 1) & 1;
    note.bodn = (beams >> 2) & 1;
    note.boup = (beams >> 3) & 1;
    note.strem = (beams >> 4) & 1;
    note.singleb = (beams >> 5) & 1;
    note.flatb = (beams >> 6) & 1;

    note.t_lf = b[nbTieBack];
    note.t_rt = b[nbTieOn];
    note.t_ov = b[nbTieOver];
    note.head = b[nbHead];
    note.linc = std::int8_t(b[nbLength]);
    ResolveStemAuto(note);
}

void PackNoteAttributes(const TNoteData& note, NoteBlock& b)
{
    b.fill(0);
    b[nbDuration] = note.d;
    b[nbPitch] = std::uint8_t(note.p);

    // Tuplet numbers share their bytes with dots and stem; numbers above 63
    // lose their high bits.
    const std::uint8_t first = std::uint8_t(note.dm & 0xFF);
    const std::uint8_t second = std::uint8_t(note.dm >> 8);
    // The dot count is added, not masked, so it must stay within 0 to 3 or it would change the
    // tuplet number. One dot and a second number of 2 give 1 + 8 = 9, which splits again into 9 &
    // 3 = 1 and 9 >> 2 = 2.
    b[nbDots] = std::uint8_t(note.dots + (second > 0 ? second * 4 : 0));
    b[nbStem] = std::uint8_t(note.s + (first > 0 ? first * 4 : 0));
    b[nbBeamBack] = note.b_lf;
    b[nbBeamOn] = note.b_rt;

    std::uint8_t flags = 0;
    if (note.rest)
        SetByteBit(flags, 0);
    if (note.nsize == 1)
        SetByteBit(flags, 1);
    if (note.nsize == 5)
        SetByteBit(flags, 6);
    // tbars owns bits 2 to 4 and must not exceed 7: a value of 8 would add 32 and read back as
    // btrem.
    flags = std::uint8_t(flags + note.tbars * 4);
    if (note.btrem)
        SetByteBit(flags, 5);
    if (note.xautosh == 1)
        SetByteBit(flags, 7);
    b[nbFlags] = flags;

    std::uint8_t marks = std::uint8_t(StaccatoCode(note.stac) | EmphasisBits(note.emp));
    if (note.white)
        SetByteBit(marks, 7);
    b[nbMarks] = marks;

    std::uint8_t beams = 0;
    // The position in this list is the bit number; UnpackNoteAttributes reads the same order, so
    // the two must change together.
    const Bool8 beamFlags[] = {note.b_bdn, note.b_bup, note.bodn, note.boup, note.strem, note.singleb, note.flatb};
    for (int bit = 0; bit < 7; ++bit)
        if (beamFlags[bit])
            SetByteBit(beams, bit);
    b[nbBeamFlags] = beams;

    b[nbTieBack] = note.t_lf;
    b[nbTieOn] = note.t_rt;
    b[nbTieOver] = note.t_ov;
    b[nbHead] = note.head;
    // A negative value is kept as its two's complement byte: -3 is stored as 253, and the cast to
    // int8_t when unpacking restores it. The pitch works the same way.
    b[nbLength] = std::uint8_t(note.linc);
}

// ---------------------------------------------------------------------------
// Texts and stave names

void ExpandTextData(std::span<const std::uint8_t, CompactTextSize> bytes, TTextPieceData& piece)
{
    std::memset(static_cast<void*>(&piece), 0, sizeof piece);
    piece.font = bytes[0];
    piece.link = bytes[1];
    piece.tatt = bytes[2];
    // A stored count above 10 is cut, since only 10 bytes follow the four leading ones in the
    // 14-byte span.
    const std::size_t len = std::min<std::size_t>(bytes[3], CompactTextChars);
    piece.text.assign(std::string_view(reinterpret_cast<const char*>(bytes.data() + 4), len));
    piece.emel = 0;
}

void CompactTextData(const TTextPieceData& piece, std::span<std::uint8_t, CompactTextSize> bytes)
{
    std::fill(bytes.begin(), bytes.end(), std::uint8_t(0));
    bytes[0] = piece.font;
    bytes[1] = piece.link;
    bytes[2] = piece.tatt;
    const std::string_view text = piece.text.view();
    // A longer text loses its end without notice: of 12 characters the first 10 are kept.
    const std::size_t len = std::min(text.size(), CompactTextChars);
    bytes[3] = std::uint8_t(len);
    std::memcpy(bytes.data() + 4, text.data(), len);
}

std::string StavenameText(const TScoreObject& object)
{
    const std::size_t len = std::min<std::size_t>(object.data[0], CompactStavenameChars);
    return std::string(reinterpret_cast<const char*>(object.data + 1), len);
}

void SetStavenameText(TScoreObject& object, std::string_view name)
{
    const std::size_t len = std::min(name.size(), CompactStavenameChars);
    // Clearing count and characters together leaves no remains of a longer earlier name. It also
    // means that name must not point into object.data, whose characters would be gone before the
    // copy.
    std::memset(object.data, 0, 1 + CompactStavenameChars);
    object.data[0] = std::uint8_t(len);
    std::memcpy(object.data + 1, name.data(), len);
}

// ---------------------------------------------------------------------------
// Object records

namespace {

// What the compact record keeps of an object beyond the data bytes its kind
// copies as they lie in memory (TObjectKind::compactBytes), by the kind's
// older form; data is the record's 14 bytes of type data.
struct CompactForm {
    // Both pointers are null for a form whose plain bytes are enough, and the callers test for
    // that. A function gets the start of the type data and must stay within its 14 bytes.
    void (*expand)(const std::uint8_t* data, TScoreObject& object);
    void (*compact)(const TScoreObject& object, std::uint8_t* data);
};

void ExpandNote(const std::uint8_t* d, TScoreObject& o)
{
    NoteBlock block;
    std::memcpy(block.data(), d, NoteBlockSize);
    UnpackNoteAttributes(block, o.note);
}

void CompactNote(const TScoreObject& o, std::uint8_t* d)
{
    NoteBlock block;
    PackNoteAttributes(o.note, block);
    std::memcpy(d, block.data(), NoteBlockSize);
}

void ExpandRowSpare(const std::uint8_t* d, TScoreObject& o)
{
    // The spare value sits in data bytes 7 and 8. The unsigned cast undoes the sign GetInt16
    // gives: a stored 40000 is read as -25536 and becomes 40000 again.
    o.row.spare = std::uint16_t(GetInt16(d + 7));
}

void CompactRowSpare(const TScoreObject& o, std::uint8_t* d)
{
    PutInt16(d + 7, o.row.spare);
}

void ExpandTextPiece(const std::uint8_t* d, TScoreObject& o)
{
    ExpandTextData(std::span<const std::uint8_t, CompactTextSize>(d, CompactTextSize), o.piece);
}

void CompactTextPiece(const TScoreObject& o, std::uint8_t* d)
{
    CompactTextData(o.piece, std::span<std::uint8_t, CompactTextSize>(d, CompactTextSize));
}

void ExpandHairpin(const std::uint8_t* d, TScoreObject& o)
{
    o.hairpin.hwid = GetInt16(d);
    o.hairpin.high = GetInt16(d + 2);
    o.hairpin.deep = d[4];
    o.hairpin.hvol = 127;
}

void CompactHairpin(const TScoreObject& o, std::uint8_t* d)
{
    PutInt16(d, o.hairpin.hwid);
    PutInt16(d + 2, o.hairpin.high);
    d[4] = o.hairpin.deep;
}

void ExpandStavename(const std::uint8_t* d, TScoreObject& o)
{
    // The count is cut before the view is built, which keeps the view inside the record: one count
    // byte and 13 characters fill the 14 data bytes.
    const std::size_t len = std::min<std::size_t>(d[0], CompactStavenameChars);
    SetStavenameText(o, std::string_view(reinterpret_cast<const char*>(d + 1), len));
}

void CompactStavename(const TScoreObject& o, std::uint8_t* d)
{
    const std::string name = StavenameText(o);
    d[0] = std::uint8_t(name.size());
    std::memcpy(d + 1, name.data(), name.size());
}

// The forms that keep more than their plain bytes; the others keep nothing
// more.
const CompactForm& CompactFormOf(TOlderFormId id)
{
    static constexpr std::array<CompactForm, OlderFormCount> forms = [] {
        std::array<CompactForm, OlderFormCount> t{};
        t[std::size_t(TOlderFormId::Note)] = {ExpandNote, CompactNote};
        t[std::size_t(TOlderFormId::SymbolRow)] = {ExpandRowSpare, CompactRowSpare};
        t[std::size_t(TOlderFormId::TextPiece)] = {ExpandTextPiece, CompactTextPiece};
        t[std::size_t(TOlderFormId::Hairpin)] = {ExpandHairpin, CompactHairpin};
        t[std::size_t(TOlderFormId::Stavename)] = {ExpandStavename, CompactStavename};
        return t;
    }();
    // An id outside the table uses entry 0 rather than reading past the array.
    return forms[std::size_t(id) < OlderFormCount ? std::size_t(id) : 0];
}

} // namespace

void ExpandObjectRecord(const CompactRecord& r, TScoreObject& o)
{
    std::memset(static_cast<void*>(&o), 0, sizeof o);
    o.x = GetInt16(&r[compact::X]);
    o.y = GetInt16(&r[compact::Y]);
    o.sy = r[compact::Symbol];
    o.typ = r[compact::Type];

    // A type above the table keeps no data (Nothing's kind).
    const TObjectKind& kind = ObjectKind(o.typ);
    const std::uint8_t* d = &r[compact::Data];
    // compactBytes must not exceed 14, the space after the six header bytes. The copy comes before
    // the form's function, so where both write the same bytes the function has the last word.
    std::memcpy(o.data, d, kind.compactBytes);
    if (const CompactForm& form = CompactFormOf(kind.olderForm); form.expand)
        form.expand(d, o);
}

void CompactObjectRecord(const TScoreObject& o, CompactRecord& r)
{
    r.fill(0);
    PutInt16(&r[compact::X], o.x);
    PutInt16(&r[compact::Y], o.y);
    r[compact::Symbol] = o.sy;
    r[compact::Type] = o.typ;

    const TObjectKind& kind = ObjectKind(o.typ);
    std::uint8_t* d = &r[compact::Data];
    std::memcpy(d, o.data, kind.compactBytes);
    if (const CompactForm& form = CompactFormOf(kind.olderForm); form.compact)
        form.compact(o, d);
}
