/*
 * Builds the template list and takes its lines apart again. ListTemplates walks the two folders
 * and asks TemplateTitle for a line per template file, which picks the text or the older binary
 * reader by the file's first bytes. Read failures become placeholder titles, so one bad file still
 * gets its line and the listing goes on.
 */
#include "files/templates.h"
#include "platform/ascii.h"

#include "files/binary_format.h"
#include "files/save_score.h"
#include "files/score_reader.h"
#include "model/frame.h"
#include "model/text_utils.h"
#include "platform/files.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

const char* const NoDescription = "????";
const char* const ErrorReadingText = " **Error reading this file&**";
const char* const ErrorOpeningText = " ** Error opening this file**";

std::string TextTemplateTitle(const std::string& fileName)
{
    try {
        ScoreTokenReader reader(fileName);
        reader.SkipToToken("description");
        return reader.ReadTextToken();
    } catch (const Ebadfile&) {
        return NoDescription;
    } catch (const std::system_error&) {
        return NoDescription;
    }
}

// Bits 4 and 5 of the header's flags: none, two, one or three records.
int DescriptionRecordCount(std::uint8_t flags)
{
    // The two bits index the table, and the order is not numeric: flags 0x10 give index 1 and two
    // records, 0x20 give index 2 and one.
    static constexpr int counts[4] = {0, 2, 1, 3};
    return counts[(flags >> 4) & 3];
}

std::string OlderTemplateTitle(const std::string& fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        return fileName + ErrorOpeningText;
    OlderRecord record{};
    // Reads one whole fixed-size record; a file that ends inside it counts as a failure.
    auto readRecord = [&] {
        return bool(in.read(reinterpret_cast<char*>(record.data()), std::streamsize(record.size())));
    };
    if (!readRecord())
        return fileName + ErrorReadingText;
    // Taken now, because the next read overwrites the header in the same buffer.
    const int count = DescriptionRecordCount(record[3]);
    if (!readRecord())   // the page record
        return fileName + ErrorReadingText;
    if (count == 0)
        return fileName;
    std::string title;
    for (int n = 0; n < count; ++n) {
        if (!readRecord())
            return fileName + ErrorReadingText;
        // The first byte is the text length. It is capped at the bytes that follow it, so a
        // damaged length cannot read past the record.
        const std::size_t length = std::min<std::size_t>(record[0], OlderRecordSize - 1);
        title.append(reinterpret_cast<const char*>(&record[1]), length);
    }
    return title;
}

bool IsTemplateFile(const fs::directory_entry& entry)
{
    std::error_code ec;
    if (!entry.is_regular_file(ec))
        return false;
    std::string extension = entry.path().extension().string();
    // Upper-cased first, so ".svt" is accepted as well.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return AsciiUpper(c); });
    return extension == ".SVT";
}

} // namespace

bool TextSignatureOK(const std::string& firstFour)
{
    return firstFour.size() >= 4 && firstFour[0] == 'S' && firstFour[1] == 'V' && firstFour[2] == '#'
           && (firstFour[3] == '5' || firstFour[3] == '6');
}

bool BeginsWithTextSignature(const std::string& fileName)
{
    // Room for a three-byte UTF-8 mark and the four signature characters. A shorter file gives
    // fewer bytes through gcount and fails the size test.
    char start[7] = {};
    std::ifstream in(fileName, std::ios::binary);
    in.read(start, sizeof start);
    return TextSignatureOK(std::string(platform::WithoutByteOrderMark(std::string_view(start, std::size_t(in.gcount())))));
}

std::string TemplateTitle(const std::string& fileName)
{
    const std::string title = BeginsWithTextSignature(fileName) ? TextTemplateTitle(fileName) : OlderTemplateTitle(fileName);
    return PadOrTruncate(title, ' ', int(TemplateTitleWidth)) + fileName;
}

void ListTemplates(FrameSettings& frame)
{
    frame.TemplateList.clear();
    for (const std::string& folder : {TemplateFolder(), UserTemplateFolder()}) {
        std::error_code ec;
        // The error code keeps a missing or unreadable folder from throwing; the loop ends and the
        // next folder is tried.
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            if (IsTemplateFile(*it))
                frame.TemplateList.push_back(TemplateTitle(it->path().string()));
    }
}

std::string TemplateLineDescription(const std::string& line)
{
    // Trims only the padding at the end, so leading blanks of a title stay.
    return TrimBlanks(line.substr(0, std::min(line.size(), TemplateTitleWidth)), false, true);
}

std::string TemplateLineFileName(const std::string& line)
{
    // A line of 80 characters or fewer has no file name part and gives an empty string.
    return line.size() > TemplateTitleWidth ? line.substr(TemplateTitleWidth) : std::string();
}
