#pragma once

// Plain text documents on the printer: a list of lines under a title, such
// as the list of problem bars.

#include <QStringList>

#include <string>

class QFont;
class QPagedPaintDevice;

// Prints the title's lines in bold, an empty line, then every line, all in
// the face of the font at 12 points, from the top of the first page and on
// a new page whenever one is full. False when the device cannot be painted
// on.
bool PrintTextLines(QPagedPaintDevice& device, const std::string& title, const QFont& font,
                    const QStringList& lines);
