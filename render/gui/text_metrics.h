#pragma once

// Text measures on the page image with the score's fonts, through Qt.
// Installed by the program (SetTextMetrics) so that the model's layout and
// extents measure texts as the page image draws them.

#include "model/services.h"

#include <QFont>
#include <QFontMetrics>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class QtTextMetrics : public TextMetrics {
public:
    QtTextMetrics();
    ~QtTextMetrics() override;

    int TextWidth(const TFont& font, std::string_view text) const override;
    int TextHeight(const TFont& font, std::string_view text) const override;
    std::vector<std::uint32_t> DrawGlyph(const TFont& font, char c, int width,
                                         int height) const override;

    // The Qt font that a font of the font table stands for: its name, its
    // point size on the screen page image (a negative size is a height in
    // pixels), its style.
    static QFont ToQFont(const TFont& font);

    // Forgets every measure, e.g. when the screen resolution changes.
    void Clear();

private:
    struct Measured;
    Measured& MetricsOf(const TFont& font) const;

    // Pagination measures the same few texts in the same few fonts over and
    // over: both the font metrics and the widths are kept.
    mutable std::unordered_map<std::string, std::unique_ptr<Measured>> fonts_;
};
