#pragma once

// The templates: score files of the text format with the template flag set,
// "*.SVT" in the template folders: the shipped ones (TEMPLATE in the
// program's resource folder) and the user's own (TEMPLATE in its data folder).
// The program keeps one list of them for the whole run (TemplateList,
// model/frame.h): one line per template, its title padded or cut to 80
// characters, followed directly by its file name.

#include <string>

struct FrameSettings;

// Characters of a template line before its file name.
inline constexpr std::size_t TemplateTitleWidth = 80;

// The signature test of a score file's first four characters: "SV#" and
// the version digit 5 or 6.
bool TextSignatureOK(const std::string& firstFour);
// Whether the file begins with that signature, after the byte-order mark
// that an editor may have put before it.
bool BeginsWithTextSignature(const std::string& fileName);

// The template list's line of a file: the description of a text template
// ("????" when it has none or cannot be read); for a template of the older
// format its description records, or the file name when it has none.
std::string TemplateTitle(const std::string& fileName);

// Rebuilds the template list from the shipped template folder and then the
// user's, each in the order the folder gives its files; empty or missing
// folders give an empty list. The list is the frame's (TemplateList).
void ListTemplates(FrameSettings& frame);

// The description and the file name of a template line.
std::string TemplateLineDescription(const std::string& line);
std::string TemplateLineFileName(const std::string& line);
