#pragma once

// A report written paragraph by paragraph with fonts, colours, alignment
// and indents: the style report and other checks write through it. The
// program's rich-text report window implements it; RecordedRichReport
// keeps each paragraph with its look, for tests and tools.

#include "model/colours.h"

#include <string>
#include <vector>

// Bits of a report font's style.
enum TRichFontStyle : int { rsBold = 1, rsItalic = 2, rsUnderline = 4 };
// Paragraph alignment.
enum TRichAlignment : int { raLeft = 0, raRight = 1, raCentre = 2 };

struct RichFont {
    std::string name = "Georgia";
    int size = 12;              // points
    Colour colour = 0;
    int style = 0;              // TRichFontStyle bits
    bool operator==(const RichFont&) const = default;
};

class RichReport {
public:
    virtual ~RichReport() = default;

    // Empties the report.
    virtual void Clear() = 0;
    // The look of text that has none of its own.
    virtual void SetDefaultFont(const RichFont& font) = 0;
    // The look of the text added next (and after, until changed).
    virtual void SetSelFont(const RichFont& font) = 0;
    virtual void AddLine(const std::string& text) = 0;
    void AddBlankLines(int n)
    {
        for (int k = 0; k < n; ++k)
            AddLine("");
    }
    // Of the paragraphs added next.
    virtual void SetAlignment(int alignment) = 0;
    // The first line's indent (the left indent is 0), in points.
    virtual void SetFirstIndent(int indent) = 0;
    virtual void SetRightIndent(int indent) = 0;
    void SetIndents(int first, int right)
    {
        SetFirstIndent(first);
        SetRightIndent(right);
    }
    virtual void SetCaption(const std::string& caption) = 0;
};

// One paragraph of a report with its look.
struct RichParagraph {
    std::string text;
    RichFont font;
    int alignment = raLeft;
    int firstIndent = 0;
    int rightIndent = 0;
};

class RecordedRichReport : public RichReport {
public:
    void Clear() override;
    void SetDefaultFont(const RichFont& font) override;
    void SetSelFont(const RichFont& font) override;
    void AddLine(const std::string& text) override;
    void SetAlignment(int alignment) override { alignment_ = alignment; }
    void SetFirstIndent(int indent) override { firstIndent_ = indent; }
    void SetRightIndent(int indent) override { rightIndent_ = indent; }
    void SetCaption(const std::string& caption) override { caption_ = caption; }

    const std::string& caption() const { return caption_; }
    const std::vector<RichParagraph>& paragraphs() const { return paragraphs_; }
    // The texts alone, blank lines included.
    std::vector<std::string> lines() const;

private:
    std::string caption_;
    std::vector<RichParagraph> paragraphs_;
    RichFont default_;
    RichFont font_;
    bool ownFont_ = false;
    int alignment_ = raLeft;
    int firstIndent_ = 0;
    int rightIndent_ = 0;
};
