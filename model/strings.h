#pragma once

// The program's string table: user-visible texts looked up by number.
// British and American wordings of one text sit at neighbouring numbers.

#include <cstdint>
#include <string>

// The whole text of an id; empty for an id with no text. Longer texts (the
// wizards' explanations) are not cut: a cut would end them mid-word.
std::string LoadStr(int id);

// The id in the wording the user chose (terminology 0 British, 1 American):
// britishId for British, americanId for American.
int TermId(int britishId, int americanId, std::uint8_t terminology);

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

// Ids of the texts the program's commands show.
enum MessageId : int {
    kMsgStaveTooFullForText = 103,       // "Stave too complex to save all the text."
    kMsgObjectsSelected = 213,           // " Selecting: %d objects selected."
    kMsgCMajorEverywhere = 319,          // "Place a 'C major key signature' in every stave ..."
    kMsgObjectAlreadyThere = 320,        // "Stave %d already contains a %s at ..."
    kMsgAbortTextMode = 706,             // "Abort text mode? ..."
    kMsgNothingEnclosed = 717,           // "There are no objects enclosed in the box, ..."
    kMsgStaveTooComplex = 904,           // "Stave too complex to add this object"
    kMsgTooManyCurvePoints = 905,        // "Too many points in curve"
    kMsgBeamedNoteType = 919,            // "You cannot change the type of a beamed note."
    kMsgFinishProvisionalObject = 924,   // "Finish or abandon the provisional object first."
    kMsgTopStaveFull = 978,              // "Too many objects on top stave to put a bar line in."
    kMsgBlockOverTwoPages = 1010,        // "Cannot split a block over 2 pages while copying."
    kMsgNotWorkingArea = 1050,           // "This is not the working area. ..."
    kMsgHeaderFooterTextOnly = 1051,     // "The only operation you can do on a header or footer is ..."
    kMsgSelectingNotAllowed = 1058,      // "Selecting is not allowed at the moment ..."
    kMsgTopLineFull = 1060,              // "Too many objects are on the top line of this stave."
    kMsgBarlineNotSaved = 1061,          // "Unable to save the barline."
    kMsgQuarterTonesOff = 1090,          // "If you are trying to enter a quarter tone accidental ..."
    kMsgNextPageTooFull = 1099,          // "There %s only %s on the next page. ..."
    kMsgOneObjectSelected = 2131,        // " Selecting: 1 object selected."
};
