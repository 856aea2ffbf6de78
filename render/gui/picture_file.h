#pragma once

// Pictures written to files as the program writes every file of the user's:
// whole or not at all, under the exact name given (its bytes, whatever
// their encoding).

#include <QImage>

#include <string>

// Writes the picture as a PNG file; false with the reason, naming the file,
// in `error`.
bool WritePngFile(const QImage& picture, const std::string& fileName, std::string& error);
