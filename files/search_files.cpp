#include "files/search_files.h"
#include "platform/ascii.h"

#include "files/binary_format.h"
#include "files/score_reader.h"
#include "model/object_kinds.h"
#include "model/records.h"
#include "platform/gui_hooks.h"

#include <cctype>
#include <fstream>
#include <vector>

namespace {

// Where an older-format object record keeps the compact record's type and a
// text piece's length and characters.
constexpr std::size_t RecordType = 7;
constexpr std::size_t RecordLink = 9;
constexpr std::size_t RecordTextFlags = 10;
constexpr std::size_t RecordTextLength = 11;
constexpr std::size_t RecordText = 12;
constexpr std::size_t PieceChars = 10;

bool Matches(std::string candidate, const std::string& searchText, bool caseSensitive)
{
    if (candidate.empty())
        return false;
    if (!caseSensitive)
        for (char& c : candidate)
            c = AsciiLower(c);
    return candidate.find(searchText) != std::string::npos;
}

bool TextFileContains(const std::string& fileName, const std::string& searchText, bool caseSensitive)
{
    ScoreTokenReader reader(fileName);
    try {
        for (;;) {
            platform::ProcessPendingEvents();
            reader.SkipToToken("object");
            reader.SkipToToken("[");
            reader.SkipToToken("typ");
            const std::string type = reader.ReadTokenLine(true);
            std::string candidate;
            if (type == ObjectKind(otPageText).keyword) {
                reader.SkipToToken("text");
                candidate = reader.ReadTextToken();
            } else if (type == ObjectKind(otFulltext).keyword) {
                reader.SkipToToken("fstr");
                candidate = reader.ReadTextToken();
            }
            if (Matches(candidate, searchText, caseSensitive))
                return true;
        }
    } catch (const Ebadfile&) {
        return false;   // the end of the file
    }
}

// A text longer than a piece is kept in the older format as a chain of
// pieces, each a record of its own: the head, linked (record byte 9) to the
// object holding the next piece, marked as a continuation (bit 7 of byte
// 10). Each chain is compared whole, so a word over the tenth character is
// found like any other.
bool BinaryFileContains(const std::string& fileName, const std::string& searchText, bool caseSensitive)
{
    struct Piece {
        std::uint8_t staveByte;
        std::uint8_t index;
        std::uint8_t link;
        bool continuation;
        std::string text;
    };
    std::ifstream in(fileName, std::ios::binary);
    OlderRecord record;
    std::vector<Piece> pieces;
    while (in.read(reinterpret_cast<char*>(record.data()), std::streamsize(record.size()))) {
        if (record[RecordType] != otPageText || record[RecordTextLength] > PieceChars)
            continue;
        Piece piece{record[0], record[1], record[RecordLink], (record[RecordTextFlags] & 0x80) != 0,
                    std::string(reinterpret_cast<const char*>(&record[RecordText]), record[RecordTextLength])};
        if (Matches(piece.text, searchText, caseSensitive))
            return true;
        pieces.push_back(std::move(piece));
    }
    for (std::size_t h = 0; h < pieces.size(); ++h) {
        if (pieces[h].continuation || pieces[h].link == 0)
            continue;
        // The pieces of a chain come after its head, among the records of
        // the same stave.
        std::string joined = pieces[h].text;
        std::uint8_t link = pieces[h].link;
        std::size_t at = h + 1;
        for (int guard = 0; link != 0 && guard < MaxObjects; ++guard) {
            while (at < pieces.size() && pieces[at].staveByte == pieces[h].staveByte && pieces[at].index != link)
                ++at;
            if (at == pieces.size() || pieces[at].staveByte != pieces[h].staveByte || !pieces[at].continuation)
                break;
            joined += pieces[at].text;
            link = pieces[at].link;
        }
        if (Matches(joined, searchText, caseSensitive))
            return true;
    }
    return false;
}

} // namespace

bool FileContainsText(const std::string& fileName, const std::string& searchText, bool caseSensitive)
{
    try {
        const int kind = ScoreFileKind(fileName, false);
        if (FileKindIsText(kind))
            return TextFileContains(fileName, searchText, caseSensitive);
        if (kind == fkBinary)
            return BinaryFileContains(fileName, searchText, caseSensitive);
    } catch (...) {
        // Whatever goes wrong, the file simply does not match.
    }
    return false;
}
