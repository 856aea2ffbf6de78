/*
 * Turns one stave's record into the strings of the information window, and supplies the window's
 * captions in the chosen wording. StaveFacts copies the plain fields, then measures density
 * through Occupied, once for the stave and, where it shares a system, once more for the whole
 * system.
 */
#include "window/stave_information.h"

#include "model/groups.h"
#include "model/horizontal_measures.h"
#include "model/score.h"
#include "model/services.h"
#include "model/tempo.h"
#include "model/text_utils.h"

#include <cstdio>

namespace {

std::string StaveWord(std::uint8_t terminology) { return CapitaliseFirst(terminology == 1 ? "staff" : "stave"); }

const char* YesNo(bool yes) { return yes ? "Yes" : "No"; }

// Occupied columns of staves first..last over the stave's own length.
int Occupied(Score& score, int pageWidth, int first, int last, const TStave& st)
{
    // Both figures are measured between this stave's own edges, so they share one width and can be
    // compared.
    int count = 0;
    StaveDensity(score, pageWidth, first, last, st.minx, st.maxx, false, count);
    return count;
}

} // namespace

TStaveFacts StaveFacts(Score& score, int pageWidth, int stave, std::uint8_t terminology)
{
    TStaveFacts facts;
    // Set before the check, so a number outside the score is still echoed while the other fields
    // stay empty.
    facts.number = std::to_string(stave);
    if (stave < 1 || stave > score.NStaves || !score.Staves[stave])
        return facts;
    const TStave& st = score.Stave(stave);
    facts.name = st.sname.str();
    facts.instruments = InstrumentName(st.midiU);
    // One name is enough when both instruments are the same.
    if (st.midiD != st.midiU)
        facts.instruments += ", " + InstrumentName(st.midiD);
    facts.uniformVolume = YesNo(st.uvol);
    facts.transpose = std::to_string(st.xpose);
    facts.barNumbers = YesNo(st.showbn);
    facts.objects = std::to_string(st.nobj);

    // Needs at least three columns, which also keeps the divisor above zero. Edges 10 and 109 give
    // a width of 100, so 63 occupied columns read "63%".
    if (st.minx + 1 < st.maxx) {
        const double width = st.maxx - st.minx + 1;
        const StaveRange system = GetStaveGroup(score, stave);
        const double own = 100.0 * Occupied(score, pageWidth, stave, stave, st) / width;
        char text[120];
        if (system.first == stave && system.last == stave) {
            std::snprintf(text, sizeof text, "%0.0f%%", own);
        } else {
            const double all = 100.0 * Occupied(score, pageWidth, system.first, system.last, st) / width;
            std::snprintf(text, sizeof text, "%s: %0.0f%%, System: %0.0f%%", StaveWord(terminology).c_str(), own, all);
        }
        facts.density = text;
    }
    return facts;
}

std::string StaveInfoCaption(std::uint8_t terminology) { return StaveWord(terminology) + " information"; }

std::string StaveNumberLabel(std::uint8_t terminology) { return StaveWord(terminology) + " number:"; }

std::string BarNumbersLabel(std::uint8_t terminology)
{
    return std::string("See ") + (terminology == 1 ? "measure" : "bar") + " numbers?";
}
