#pragma once

// File names as Qt carries them, without losing a byte. The system's names
// are bytes, mostly UTF-8 but not always; Qt's own conversions put a
// replacement mark for every byte that is not UTF-8, and a name made of
// such a mark names another file. Here each such byte becomes a character
// no decoded text holds (a lone low surrogate, U+DC80 plus the byte) and
// turns back into that byte; shown, it appears as a replacement mark.

#include <QString>

#include <string>
#include <string_view>

QString FileNameText(std::string_view bytes);
std::string FileNameBytes(const QString& text);
