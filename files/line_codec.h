#pragma once

// The line codec of text score files: every line after the signature is
// scrambled into printable characters, four bytes to five characters, under
// a key letter that the signature's fifth character carries. Lines of any
// length come back whole.

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

std::string EncodeLine(std::string_view plain, std::int32_t key);
// EncodeLine onto the end of out.
void AppendEncodedLine(std::string& out, std::string_view plain, std::int32_t key);
std::string DecodeLine(std::string_view coded, std::int32_t key);
// DecodeLine into a string whose room is used again line after line.
void DecodeLineInto(std::string_view coded, std::int32_t key, std::string& out);

// The key carried by a signature line: its fifth character, where C to M
// mean a plain file (key 0).
std::int32_t KeyOfSignature(std::string_view signature);

// A fresh key: a letter from a to y or from N to Y.
std::int32_t ChooseCodecKey(std::mt19937& random);

// A coded file's text built line by line into one buffer: the first line
// is the signature, whose fifth character becomes the key letter; every
// later line is encoded; each ends with CR LF.
class ScoreTextCoder {
public:
    ScoreTextCoder(std::int32_t key, std::size_t expectedSize);
    void Add(std::string_view line);
    std::string& Text() { return text_; }
    std::string Take() { return std::move(text_); }

private:
    std::int32_t key_;
    bool first_ = true;
    std::string text_;
};

// A key from ChooseCodecKey, seeded by the clock.
std::int32_t ChooseFreshCodecKey();

// Codes a plain file held as lines (the first is the signature): the key
// letter is written over the signature's fifth character and every later
// line is encoded. The result is the file's text with CR LF line ends.
std::string EncodeScoreLines(const std::vector<std::string>& lines, std::int32_t key);

// Codes the lines with a fresh key and writes them to the file in one step
// that never leaves a partly written or partly coded file; false with the
// reason in `error` when it could not be written.
bool EncodeScoreFile(const std::string& fileName, const std::vector<std::string>& lines,
                     std::string& error);
