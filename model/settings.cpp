#include "model/settings.h"

#include "model/messages.h"
#include "model/text_compare.h"
#include "model/utilities.h"
#include "platform/atomic_file.h"
#include "platform/files.h"
#include "platform/paths.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

bool ProgramFolderReadOnly = false;

namespace {

// Far beyond any settings file the program writes.
constexpr std::uint64_t SettingsFileSizeLimit = std::uint64_t(16) << 20;

const std::string SettingsNotReadText =
    "The settings were not read; the program uses its defaults. The file is left as it is, so the settings "
    "changed in this session are not kept.\n\n";
const std::string SettingsNotKeptText =
    "The settings can be neither read nor kept; the program uses its defaults, and the settings changed in "
    "this session are lost when it ends.\n\nThe reason: ";
const std::string SettingsNotWrittenText =
    "The settings could not be written, so the settings changed in this session will be lost when the "
    "program ends. This is said again only if writing them works once more and then fails.\n\n";

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool EndsWithIni(const std::string& name)
{
    return name.size() >= 4 && SameTextIgnoringCase(name.substr(name.size() - 4), ".ini");
}

std::string Trim(const std::string& text)
{
    std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The file of a store path: its last component (backslashes or slashes
// separate) with ".ini" added, in the configuration folder.
std::string StoreFileName(const std::string& path)
{
    std::size_t end = path.find_last_not_of("\\/");
    std::string name;
    if (end != std::string::npos) {
        std::size_t start = path.find_last_of("\\/", end);
        start = start == std::string::npos ? 0 : start + 1;
        name = path.substr(start, end - start + 1);
    }
    if (!EndsWithIni(name))
        name += ".ini";
    const std::string folder = platform::ConfigFolder();
    return folder.empty() ? std::string() : (fs::path(folder) / name).string();
}

// Whole numbers as the store keeps them: decimal, or hexadecimal after "$"
// or "0x" (up to 32 bits, taken as signed), with an optional sign.
std::optional<std::int32_t> ParseInteger(const std::string& stored)
{
    std::string text = Trim(stored);
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    unsigned base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i == text.size())
        return std::nullopt;
    std::uint64_t limit = base == 16 ? 0xFFFFFFFFull : negative ? 2147483648ull : 2147483647ull;
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        char c = LowerAscii(text[i]);
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = unsigned(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = unsigned(c - 'a' + 10);
        else
            return std::nullopt;
        value = value * base + digit;
        if (value > limit)
            return std::nullopt;
    }
    std::uint32_t bits = std::uint32_t(value);
    if (negative)
        bits = 0u - bits;
    return std::int32_t(bits);
}

const char HexDigits[] = "0123456789ABCDEF";

void AppendHexEscape(std::string& out, unsigned char c)
{
    out += "\\x";
    out += HexDigits[c >> 4];
    out += HexDigits[c & 0xF];
}

// Values keep their text on one line: backslashes, line breaks and other
// control characters are written as escapes.
std::string EscapeText(const std::string& text, bool isName)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        bool edge = i == 0 || i + 1 == text.size();
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if ((c < 0x20 && c != '\t') || c == 0x7F)
            AppendHexEscape(out, c);
        // A name must not hold the separator, look like a header or a
        // comment, or lose blanks at its ends to trimming.
        else if (isName && (c == '=' || (i == 0 && (c == '[' || c == ';' || c == '#'))
                            || (edge && (c == ' ' || c == '\t'))))
            AppendHexEscape(out, c);
        else
            out += char(c);
    }
    return out;
}

int HexValue(char c)
{
    c = LowerAscii(c);
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Undoes EscapeText; a backslash that starts no known escape stays as it is,
// so hand-written texts such as "C:\dir" survive.
std::string UnescapeText(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '\\' || i + 1 == text.size()) {
            out += c;
            continue;
        }
        char next = text[i + 1];
        if (next == '\\') {
            out += '\\';
            ++i;
        } else if (next == 'n') {
            out += '\n';
            ++i;
        } else if (next == 'r') {
            out += '\r';
            ++i;
        } else if (next == 'x' && i + 3 < text.size() && HexValue(text[i + 2]) >= 0 && HexValue(text[i + 3]) >= 0) {
            out += char(HexValue(text[i + 2]) * 16 + HexValue(text[i + 3]));
            i += 3;
        } else {
            out += c;
        }
    }
    return out;
}

struct IniValue {
    std::string name;
    std::string text;
};

// Names compared as the store compares them, without regard to the case
// of a-z, and hashed alike; looked up without a copy of the name.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const
    {
        std::uint64_t hash = 14695981039346656037ull;
        for (char c : name)
            hash = (hash ^ std::uint8_t(LowerAscii(c))) * 1099511628211ull;
        return std::size_t(hash);
    }
};
struct SameName {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return SameTextIgnoringCase(a, b); }
};

// Where each name stands in a list kept in the file's order; rebuilt after
// a removal, which moves the names after it.
using NameIndex = std::unordered_map<std::string, std::size_t, NameHash, SameName>;

struct IniSection {
    std::string name;
    std::vector<IniValue> values;
    NameIndex index;

    const IniValue* Find(const std::string& valueName) const
    {
        const auto found = index.find(valueName);
        return found == index.end() ? nullptr : &values[found->second];
    }
    IniValue* Find(const std::string& valueName)
    {
        return const_cast<IniValue*>(std::as_const(*this).Find(valueName));
    }
    // Added at the end unless the name is there: then false, and the value
    // already there stays.
    bool Add(const std::string& valueName, std::string text)
    {
        if (!index.try_emplace(valueName, values.size()).second)
            return false;
        values.push_back({valueName, std::move(text)});
        return true;
    }
    bool Remove(const std::string& valueName)
    {
        const auto found = index.find(valueName);
        if (found == index.end())
            return false;
        values.erase(values.begin() + std::ptrdiff_t(found->second));
        index.clear();
        for (std::size_t i = 0; i < values.size(); ++i)
            index.emplace(values[i].name, i);
        return true;
    }
};

// One ini file held in memory; changes are saved by the caller through
// Save, which replaces the file as a whole. Sections and values are found
// through indexes by name, so that reading a file takes time in proportion
// to its size; the lists keep the file's order for writing it back.
//
// A file that is there but was not read is never written over: what it
// holds is the user's, whatever it is. A file name that is a link leading
// nowhere counts as a file not there yet. Without a file name (no settings
// folder may be used) nothing is read or written.
class IniFile {
public:
    explicit IniFile(std::string fileName)
        : fileName_(std::move(fileName))
    {
        Load();
    }

    const std::string& FileName() const { return fileName_; }
    // Why the file was not read and is not written; "" when it was read,
    // or was not there.
    const std::string& NotRead() const { return notRead_; }

    const std::string* Find(const std::string& section, const std::string& name) const
    {
        const auto found = sectionIndex_.find(section);
        if (found == sectionIndex_.end())
            return nullptr;
        const IniValue* value = sections_[found->second].Find(name);
        return value ? &value->text : nullptr;
    }

    void Set(const std::string& section, const std::string& name, const std::string& text)
    {
        IniSection& s = SectionFor(section);
        if (IniValue* value = s.Find(name))
            value->text = text;
        else
            s.Add(name, text);
    }

    bool Remove(const std::string& section, const std::string& name)
    {
        const auto found = sectionIndex_.find(section);
        return found != sectionIndex_.end() && sections_[found->second].Remove(name);
    }

    bool EraseSection(const std::string& section)
    {
        const auto found = sectionIndex_.find(section);
        if (found == sectionIndex_.end())
            return false;
        sections_.erase(sections_.begin() + std::ptrdiff_t(found->second));
        sectionIndex_.clear();
        for (std::size_t i = 0; i < sections_.size(); ++i)
            sectionIndex_.emplace(sections_[i].name, i);
        return true;
    }

    // Empties the store; its file is gone.
    void Clear()
    {
        sections_.clear();
        sectionIndex_.clear();
        saved_.clear();
        if (!fileName_.empty())
            notRead_.clear();
    }

    // The file on disk is always whole: the old one stays until the new one
    // is complete, and it reaches the disk as a score file does. It is
    // written only when its text differs from what was read or last
    // written, so that the frame can hand over its settings often and
    // cheaply. A failure leaves the old file and gives the reason, naming
    // the file, in `error` (the next save tries again); a file not read is
    // left alone without a word (the reading said so).
    //
    // Several copies of the program share the file, and each hands over
    // every setting it holds, changed or not: what is written is the file
    // as it is now with only the values this store changed since it last
    // read or wrote it put over it, so that what another copy wrote
    // meanwhile stays (a value both changed takes this store's).
    bool Save(std::string& error)
    {
        std::string text = Serialise();
        if (text == saved_ || !notRead_.empty())
            return true;
        const int folderError = platform::MakeOwnFolder(fs::path(fileName_).parent_path().string());
        if (folderError != 0) {
            error = "Cannot make the folder " + fs::path(fileName_).parent_path().string() + ": "
                    + std::strerror(folderError);
            return false;
        }
        std::string merged;
        if (!ChangesOverFileOnDisk(merged, error))
            return false;
        if (!platform::WriteFileAtomically(fileName_, merged, error))
            return false;
        saved_ = std::move(text);
        return true;
    }

private:
    IniFile() = default;

    static IniFile FromText(std::string_view text)
    {
        IniFile file;
        file.Parse(text);
        return file;
    }

    // The file as it is on disk now, with the changes of this store since
    // `saved_` put over it: values set or added, and values removed, alone
    // or with their section (a section left empty by that goes too). A file
    // gone counts as empty; one that cannot be read now gives the reason.
    bool ChangesOverFileOnDisk(std::string& merged, std::string& error) const
    {
        IniFile onDisk;
        std::error_code ec;
        if (fs::exists(fs::status(fs::path(fileName_), ec))) {
            std::string text;
            if (!platform::ReadOrdinaryFile(fileName_, SettingsFileSizeLimit, text, error))
                return false;
            onDisk.Parse(platform::WithoutByteOrderMark(text));
        }
        const IniFile before = FromText(saved_);
        for (const IniSection& s : sections_)
            for (const IniValue& v : s.values)
                if (const std::string* was = before.Find(s.name, v.name); !was || *was != v.text)
                    onDisk.Set(s.name, v.name, v.text);
        for (const IniSection& s : before.sections_) {
            for (const IniValue& v : s.values)
                if (!Find(s.name, v.name))
                    onDisk.Remove(s.name, v.name);
            const auto kept = onDisk.sectionIndex_.find(s.name);
            if (kept != onDisk.sectionIndex_.end() && onDisk.sections_[kept->second].values.empty()
                && sectionIndex_.find(s.name) == sectionIndex_.end())
                onDisk.EraseSection(s.name);
        }
        merged = onDisk.Serialise();
        return true;
    }

    // The position of the section, added at the end when it is not there.
    std::size_t SectionAt(const std::string& section)
    {
        const auto [found, added] = sectionIndex_.try_emplace(section, sections_.size());
        if (added)
            sections_.push_back({section, {}, {}});
        return found->second;
    }
    IniSection& SectionFor(const std::string& section) { return sections_[SectionAt(section)]; }

    // A settings file that is no ordinary file (a pipe, a device), is
    // larger than any the program writes or cannot be read is not read:
    // the program goes on with its defaults, and keeps the file as it is.
    void Load()
    {
        if (fileName_.empty()) {
            notRead_ = platform::FindConfigFolder().problem;
            return;
        }
        std::error_code ec;
        if (!fs::exists(fs::status(fs::path(fileName_), ec)))
            return;
        std::string text;
        std::string error;
        if (!platform::ReadOrdinaryFile(fileName_, SettingsFileSizeLimit, text, error)) {
            notRead_ = error;
            return;
        }
        Parse(platform::WithoutByteOrderMark(text));
        saved_ = Serialise();
    }

    // Reads the sections and values of an ini text into the lists.
    void Parse(std::string_view text)
    {
        // Only the current section is held by its position: adding a
        // section may move the others.
        std::size_t current = 0;
        bool inSection = false;
        for (const std::string& line : platform::TextLines(text)) {
            std::string trimmed = Trim(line);
            if (trimmed.empty() || trimmed[0] == ';' || trimmed[0] == '#')
                continue;
            if (trimmed[0] == '[') {
                std::size_t close = trimmed.rfind(']');
                std::string name = close == std::string::npos ? trimmed.substr(1) : trimmed.substr(1, close - 1);
                current = SectionAt(UnescapeText(Trim(name)));
                inSection = true;
                continue;
            }
            std::size_t equals = line.find('=');
            if (!inSection || equals == std::string::npos)
                continue;
            // The first of two equal names counts.
            sections_[current].Add(UnescapeText(Trim(line.substr(0, equals))), UnescapeText(line.substr(equals + 1)));
        }
    }

    std::string Serialise() const
    {
        std::ostringstream out;
        bool first = true;
        for (const IniSection& s : sections_) {
            if (!first)
                out << '\n';
            first = false;
            out << '[' << EscapeText(s.name, true) << "]\n";
            for (const IniValue& v : s.values)
                out << EscapeText(v.name, true) << '=' << EscapeText(v.text, false) << '\n';
        }
        return out.str();
    }

    std::string fileName_;
    std::vector<IniSection> sections_;
    NameIndex sectionIndex_;
    std::string saved_;   // the text of the file as read or last written
    std::string notRead_;
};

struct SettingsStore {
    int kind = 0;
    std::unique_ptr<IniFile> file;
    bool changed = false;   // since the file was last written
    // The user has been told that the settings cannot be written, and no
    // write has worked since.
    bool writeFailureTold = false;
};

SettingsStore Store;

std::optional<std::string> StoredText(const std::string& section, const std::string& name)
{
    if (!Store.file)
        return std::nullopt;
    const std::string* text = Store.file->Find(section, name);
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

void StoreText(const std::string& section, const std::string& name, const std::string& text)
{
    if (!Store.file)
        return;
    Store.file->Set(section, name, text);
    Store.changed = true;
}

} // namespace

void OpenSettings(const std::string& path, int kind)
{
    CloseSettings();
    Store.kind = kind;
    // Both kinds keep their values in an ini file of the configuration folder.
    Store.file = std::make_unique<IniFile>(StoreFileName(path));
    const std::string& notRead = Store.file->NotRead();
    if (notRead.empty())
        return;
    if (Store.file->FileName().empty())
        WarningBox(SettingsNotKeptText + notRead + ".");
    else
        ErrorBox(SettingsNotReadText + notRead);
}

void FlushSettings()
{
    if (Store.file && Store.changed) {
        std::string error;
        if (Store.file->Save(error)) {
            Store.writeFailureTold = false;
        } else if (!Store.writeFailureTold) {
            // Told before the box shows: a flush while it is up finds it told.
            Store.writeFailureTold = true;
            WarningBox(SettingsNotWrittenText + error);
        }
    }
    Store.changed = false;
}

void CloseSettings()
{
    FlushSettings();
    Store.file.reset();
}

void EraseSettingsSection(const std::string& section)
{
    if (Store.file && Store.file->EraseSection(section))
        Store.changed = true;
}

void EraseAllSettings(const std::string& path)
{
    std::string fileName = StoreFileName(path);
    if (Store.file && Store.file->FileName() == fileName) {
        Store.file->Clear();
        Store.changed = false;
    }
    std::error_code ec;
    fs::remove(fs::path(fileName), ec);
}

void WriteSettingString(const std::string& section, const std::string& name, const std::string& text)
{
    StoreText(section, name, text);
}

void WriteSettingBool(const std::string& section, const std::string& name, bool value)
{
    StoreText(section, name, value ? "1" : "0");
}

void WriteSettingInteger(const std::string& section, const std::string& name, std::int32_t value)
{
    StoreText(section, name, std::to_string(value));
}

void WriteSettingInt64(const std::string& section, const std::string& name, std::int64_t value)
{
    if (!Store.file)
        return;
    // The reader joins the halves as high * 2^32 + low with a signed low
    // half, so the high half makes up for a low half that reads negative.
    // Unsigned arithmetic keeps every 64-bit value exact.
    std::uint64_t bits = std::uint64_t(value);
    std::int32_t low = std::int32_t(std::uint32_t(bits));
    std::int32_t high = std::int32_t(std::uint32_t((bits - std::uint64_t(std::int64_t(low))) >> 32));
    Store.file->Set(section, name, std::to_string(low));
    if (high != 0)
        Store.file->Set(section, name + "1", std::to_string(high));
    else
        Store.file->Remove(section, name + "1"); // a high half left by an earlier, larger value
    Store.changed = true;
}

std::string ReadSettingString(const std::string& section, const std::string& name, const std::string& defaultText)
{
    std::optional<std::string> text = StoredText(section, name);
    return text ? ShortText(*text) : defaultText;
}

bool ReadSettingBool(const std::string& section, const std::string& name, bool defaultValue)
{
    return ReadSettingInteger(section, name, defaultValue ? 1 : 0) != 0;
}

std::int32_t ReadSettingInteger(const std::string& section, const std::string& name, std::int32_t defaultValue)
{
    std::optional<std::string> text = StoredText(section, name);
    if (!text)
        return defaultValue;
    return ParseInteger(*text).value_or(defaultValue);
}

std::int64_t ReadSettingInt64(const std::string& section, const std::string& name, std::int32_t defaultValue)
{
    if (!StoredText(section, name))
        return defaultValue;
    std::int32_t low = ReadSettingInteger(section, name, defaultValue);
    std::int32_t high = ReadSettingInteger(section, name + "1", 0);
    return std::int64_t((std::uint64_t(std::int64_t(high)) << 32) + std::uint64_t(std::int64_t(low)));
}

void WriteProgramSetting(const std::string& name, const std::string& text)
{
    std::string section = platform::ProgramName();
    std::string fileName = StoreFileName("\\Software\\Quorvan Software");
    // Go through the open store when it holds the same file, so that its
    // next save does not undo this value. Other programs read it: it goes
    // to disk at once.
    if (Store.file && Store.file->FileName() == fileName) {
        StoreText(section, name, text);
        FlushSettings();
        return;
    }
    IniFile file(fileName);
    file.Set(section, name, text);
    // A side value: a failure to keep it is not told.
    std::string error;
    file.Save(error);
}

std::string ReadProgramSetting(const std::string& name)
{
    const std::string section = platform::ProgramName();
    const std::string fileName = StoreFileName("\\Software\\Quorvan Software");
    if (Store.file && Store.file->FileName() == fileName)
        return ReadSettingString(section, name, "");
    const IniFile file(fileName);
    const std::string* text = file.Find(section, name);
    return text ? *text : std::string();
}

std::string GetIniFileName()
{
    const std::string folder = platform::ConfigFolder();
    return folder.empty() ? std::string() : (fs::path(folder) / "SCORVANE6.INI").string();
}
