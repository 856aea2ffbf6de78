/*
 * Checks whether a range of staves holds more than clefs and key signatures, and asks for the
 * description under which a template is listed.
 */
#include "files/template_questions.h"

#include "model/frame.h"
#include "model/messages.h"
#include "model/score.h"
#include "model/strings.h"
#include "model/text_utils.h"

#include <algorithm>

namespace {
constexpr int sidTemplateCaption = 830;
constexpr int sidTemplatePrompt = 831;
constexpr int sidDescriptionBlank = 835;
constexpr int sidTemplateNotSaved = 837;
} // namespace

bool RangeHasMoreThanClefsAndKeys(const Score& score, int first, int last)
{
    // The range is clamped to the stave table, and empty slots in it are skipped.
    for (int s = std::max(first, 0); s <= last && s <= MaxStaves; ++s) {
        const TStave* stave = score.Staves[s].get();
        if (!stave)
            continue;
        for (int i = 1; i <= std::min<int>(stave->nobj, MaxObjects); ++i) {
            int type = stave->objects[i].typ;
            if (type != otClef && type != otKeysig)
                return true;
        }
    }
    return false;
}

bool AskTemplateDescription(std::vector<std::string>& templateList, const std::string& fileName,
                            std::string& description)
{
    for (;;) {
        // A fresh text for each round, so a refused entry is not offered again.
        std::string text;
        if (!InputQuery(LoadStr(sidTemplateCaption), LoadStr(sidTemplatePrompt), text)) {
            ShowPlainMessage(LoadStr(sidTemplateNotSaved));
            description.clear();
            return false;
        }
        if (!text.empty()) {
            // The description fills exactly 80 characters and the file name follows directly, the
            // layout by which templates.cpp splits a line. A longer description is cut here but
            // returned whole.
            templateList.push_back(PadOrTruncate(text, ' ', 80) + fileName);
            std::sort(templateList.begin(), templateList.end());
            description = text;
            return true;
        }
        ErrorBox(LoadStr(sidDescriptionBlank));
    }
}
