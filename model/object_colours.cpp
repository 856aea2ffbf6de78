/*
 * Turns object attributes into one drawing colour by a chain of tests in which the first match
 * wins. ObjectDrawColour settles the multiple selection first, then finds the record and hands it
 * to AttributeColour. Nothing is stored, so an answer follows the settings and attributes of the
 * moment.
 */
#include "model/object_colours.h"

#include "model/frame.h"
#include "model/object_kinds.h"
#include "model/score.h"
#include "model/selection.h"

Colour AttributeColour(const FrameSettings& settings, const TStave* stave, const TScoreObject& o, Colour proposed,
                       bool printedPage)
{
    if (proposed != settings.InkColour || !stave)
        return proposed;
    if (printedPage)
        return o.has(oaInvisible) ? settings.PaperColour : settings.InkColour;
    const TObjectKind& kind = ObjectKind(o.typ);
    // An erasing shape takes the erase colour even when it is also temporary or hidden, since this
    // test precedes both.
    if (kind.screenErases && kind.screenErases(o))
        return settings.EraseColour;
    if (o.has(oaTemporary))
        return TemporaryColour;
    if (o.has(oaInvisible))
        return settings.InvisibleColour;
    const bool global = o.has(oaGlobal), replicate = o.has(oaReplicate), immobile = o.has(oaImmobile);
    // The combinations run from three attributes down to one; with the single tests first, a
    // global and immobile object would return UniversalColour and never reach its average.
    if (global && replicate && immobile)
        return AverageColour({settings.ReplicateColour, settings.UniversalColour, settings.ImmobileColour});
    if (global && replicate)
        return AverageColour({settings.ReplicateColour, settings.UniversalColour});
    if (global && immobile)
        return AverageColour({settings.UniversalColour, settings.ImmobileColour});
    if (global)
        return settings.UniversalColour;
    if (replicate)
        return settings.ReplicateColour;
    if (immobile)
        return settings.ImmobileColour;
    if (o.has(oaTransposable))
        return settings.TransposeColour;
    return proposed;
}

Colour ObjectDrawColour(const Score& score, const EditSession& session, const FrameSettings& settings, int stave, int index,
                        Colour proposed, bool printedPage)
{
    if (session.EditMode == emMultiSelect && SelectionContains(session, stave, index))
        return settings.SelectingColour;
    if (stave < 0 || stave > score.NStaves || !score.Staves[stave] || index < 0 || index > MaxObjects)
        return proposed;
    const TStave& s = score.Stave(stave);
    return AttributeColour(settings, &s, s.objects[index], proposed, printedPage);
}
