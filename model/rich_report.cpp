/*
 * Records report paragraphs, each with the font, alignment and indents set when it was added.
 */
#include "model/rich_report.h"

void RecordedRichReport::Clear()
{
    paragraphs_.clear();
    ownFont_ = false;
    // The default font outlasts clearing.
    font_ = default_;
    alignment_ = raLeft;
    firstIndent_ = 0;
    rightIndent_ = 0;
}

void RecordedRichReport::SetDefaultFont(const RichFont& font)
{
    default_ = font;
    // A font chosen by SetSelFont stays in force until Clear; a new default then waits for that.
    if (!ownFont_)
        font_ = font;
}

void RecordedRichReport::SetSelFont(const RichFont& font)
{
    font_ = font;
    ownFont_ = true;
}

void RecordedRichReport::AddLine(const std::string& text)
{
    paragraphs_.push_back({text, font_, alignment_, firstIndent_, rightIndent_});
}

std::vector<std::string> RecordedRichReport::lines() const
{
    std::vector<std::string> texts;
    for (const RichParagraph& paragraph : paragraphs_)
        texts.push_back(paragraph.text);
    return texts;
}
