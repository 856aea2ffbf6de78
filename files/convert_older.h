#pragma once

// Bringing a score read from an older binary file of version 300 to 499 up
// to the current model, once, right after it has been read: duplicated
// objects are removed and reported, page texts get their header and footer
// roles, time signatures written as separate digit symbols become one
// signature, old note head codes become tremolos, grace notes and head
// shapes, chord notes are made to agree, and the special text characters
// move to their current codes. Stave settings that those versions kept
// differently are reset.

#include "model/records.h"
#include "model/score.h"

#include <string>

// The whole conversion. With showNotice the information flash says what
// is happening. Duplicates go to the report window, which is shown when the
// user asks for it.
void ConvertOlderScore(Score& score, const EditSession& session, bool showNotice);

// The conversion of object i of the stave when it is a Note that is not a
// rest.
void ConvertOlderNote(TStave& stave, int i);

// The four time-signature data bytes of top / bottom: 1fig set for a
// bottom of 1.
TTimesigData MakeTimeSigData(int top, int bottom);

// The characters 141, 142 and 143 (the older inline flat, natural and
// sharp) become 29, 28 and 27.
std::string ConvertOlderTextChars(const std::string& text);
