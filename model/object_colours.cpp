#include "model/object_colours.h"

#include "model/frame.h"
#include "model/object_kinds.h"
#include "model/score.h"
#include "model/selection.h"

Colour AttributeColour(const TStave* stave, const TScoreObject& o, Colour proposed, bool printedPage)
{
    if (proposed != InkColour || !stave)
        return proposed;
    if (printedPage)
        return o.has(oaInvisible) ? PaperColour : InkColour;
    const TObjectKind& kind = ObjectKind(o.typ);
    if (kind.screenErases && kind.screenErases(o))
        return EraseColour;
    if (o.has(oaTemporary))
        return TemporaryColour;
    if (o.has(oaInvisible))
        return InvisibleColour;
    const bool global = o.has(oaGlobal), replicate = o.has(oaReplicate), immobile = o.has(oaImmobile);
    if (global && replicate && immobile)
        return AverageColour({ReplicateColour, UniversalColour, ImmobileColour});
    if (global && replicate)
        return AverageColour({ReplicateColour, UniversalColour});
    if (global && immobile)
        return AverageColour({UniversalColour, ImmobileColour});
    if (global)
        return UniversalColour;
    if (replicate)
        return ReplicateColour;
    if (immobile)
        return ImmobileColour;
    if (o.has(oaTransposable))
        return TransposeColour;
    return proposed;
}

Colour ObjectDrawColour(const Score& score, const EditSession& session, int stave, int index, Colour proposed, bool printedPage)
{
    if (session.EditMode == emMultiSelect && SelectionContains(session, stave, index))
        return SelectingColour;
    if (stave < 0 || stave > score.NStaves || !score.Staves[stave] || index < 0 || index > MaxObjects)
        return proposed;
    const TStave& s = score.Stave(stave);
    return AttributeColour(&s, s.objects[index], proposed, printedPage);
}
