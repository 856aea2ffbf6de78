#pragma once

// The style adviser: layout habits that engravers avoid, found over a range
// of staves and written as a report. Bars whose notes do not add up to
// their time signatures (the bar-length check), a bar line at the very start of a
// stave, a final thin-thick bar line before the last system, bars without
// notes or rests, a bracket on a lone stave, and clef, key or time changes
// between systems that the earlier system does not announce.
//
// The checks look at copies of the staves (playback/working_staves.h): the
// bar lines they copy into lower staves and the key signatures they insert
// never reach the score.

#include "model/range_text.h"
#include "model/score.h"

#include <cstdint>
#include <string>
#include <vector>

class RichReport;

// The topics of advice (bit k of the chosen topics is topic k).
enum TStyleTopic : int {
    stBarLength = 0,
    stBarlines = 1,
    stNotesAndRests = 2,
    stSignatures = 3,
    stSymbolPositions = 4,
    stProgramSpecific = 5,
};
// The output options.
enum TStyleOption : int { soNilReports = 1, soAdvisoryText = 2 };

// Staves of first..last with a bracket that neither continues to the stave
// below nor comes down from the stave above.
BitList SingleBracketStaves(const Score& score, int first, int last);
// Staves whose first clef, key or time signature, bar line or note is a bar
// line within 4 units of the stave's left end.
BitList StavesWithBarlineAtStart(const Score& score, int first, int last);
// Staves heading a system other than the score's last that hold a
// thin-thick bar line.
BitList StavesWithEarlyFinalBarline(const Score& score, int first, int last);
// Staves with two bar lines and no note, rest or multi-bar rest between
// them; the lower staves of a system are divided by its top stave's bar
// lines.
BitList StavesWithEmptyBars(Score& score, const EditSession& session, int first, int last);

// A change of sign between a stave (k) and the stave carrying its part one
// system earlier (previous) that the earlier stave does not announce.
enum class SignKind { Clef, Key, Time };
struct SignChange {
    int previous = 0;
    int stave = 0;
};
// From the system after first's to the end of last's system; staves whose
// part no earlier system carries are not compared.
std::vector<SignChange> CheckUnannouncedChanges(Score& score, const EditSession& session, SignKind kind, int first, int last);

// What the report is about and how it is written.
struct StyleReportRequest {
    int first = 1;
    int last = 0;
    std::int32_t topics = 0;          // TStyleTopic bits
    int options = 0;                  // TStyleOption bits
    std::string fileName;             // of the score checked
    std::string produced;             // the date and time (DateTimeText)
    std::string version;              // "6.0.0.1"
};

// The title lines and a section for each topic's findings; the report is
// emptied first and given its caption.
void WriteStyleReportText(Score& score, const EditSession& session, RichReport& report, const StyleReportRequest& request);
