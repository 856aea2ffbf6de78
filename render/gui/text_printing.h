#pragma once

// Plain text documents on the printer (a list of lines under a title, such
// as the list of problem bars), and text turned by an angle.

#include <QStringList>

#include <cstdint>
#include <string>

class QFont;
class QPagedPaintDevice;
class QPainter;

// Prints the title's lines in bold, an empty line, then every line, all in
// the face of the font at 12 points, from the top of the first page and on
// a new page whenever one is full. False when the device cannot be painted
// on.
bool PrintTextLines(QPagedPaintDevice& device, const std::string& title, const QFont& font,
                    const QStringList& lines);

// Writes the text with its top left corner at (x, y), turned anticlockwise
// by the angle in degrees (to the nearest tenth), in the font of that name,
// size in points and style (TFontStyle bits), over a transparent
// background. The canvas keeps the font afterwards.
void TextOutRotated(QPainter& canvas, int x, int y, double angle, const QString& text,
                    std::uint8_t style, int size, const std::string& fontName);
