#pragma once

// The program's string table: user-visible texts looked up by number.
// British and American wordings of one text sit at neighbouring numbers.

#include <string>

// The text of an id, cut to 255 characters; empty for an id with no text.
std::string LoadStr(int id);

// The id of the wording the user chose (Terminology): britishId for British,
// americanId for American.
int TermId(int britishId, int americanId);

// Ids of the texts the message boxes use themselves.
enum StringId : int {
    sidScoreSavedAs = 818,          // "Score saved as %s"
    sidStaveSavedAs = 819,          // "Stave %d saved as %s"
    sidStavesSavedAs = 820,         // "Staves %d-%d saved as %s"
    sidTemplateSavedAs = 829,       // "Template saved as %s"
    sidNumberImpossible = 906,      // "Number is impossible, please correct."
    sidWarningSwitchedOff = 1065,   // shown when a warning is switched off
    sidForcedBarNumbers = 1079,     // "%s There are %d barlines which have their numbers 'forced' ..."
};
