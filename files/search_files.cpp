#include "files/search_files.h"

#include "files/binary_format.h"
#include "files/score_reader.h"
#include "model/object_kinds.h"
#include "model/records.h"
#include "platform/gui_hooks.h"

#include <cctype>
#include <fstream>

namespace {

// Where an older-format object record keeps the compact record's type and a
// text piece's length and characters.
constexpr std::size_t RecordType = 7;
constexpr std::size_t RecordTextLength = 11;
constexpr std::size_t RecordText = 12;
constexpr std::size_t PieceChars = 10;

bool Matches(std::string candidate, const std::string& searchText, bool caseSensitive)
{
    if (candidate.empty())
        return false;
    if (!caseSensitive)
        for (char& c : candidate)
            c = char(std::tolower(static_cast<unsigned char>(c)));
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

bool BinaryFileContains(const std::string& fileName, const std::string& searchText, bool caseSensitive)
{
    std::ifstream in(fileName, std::ios::binary);
    OlderRecord record;
    while (in.read(reinterpret_cast<char*>(record.data()), std::streamsize(record.size()))) {
        if (record[RecordType] != otPageText || record[RecordTextLength] > PieceChars)
            continue;
        std::string candidate(reinterpret_cast<const char*>(&record[RecordText]), record[RecordTextLength]);
        if (Matches(candidate, searchText, caseSensitive))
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
