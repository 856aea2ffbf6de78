#pragma once

// The two questions of a template save.

#include "model/score.h"

#include <string>
#include <vector>

// True when an object of staves first..last is anything but a clef or a key
// signature; false for an empty range.
bool RangeHasMoreThanClefsAndKeys(const Score& score, int first, int last);

// Asks for the template's description until the user confirms one that is
// not empty or cancels. Confirmed: the template list (the frame's) gains its
// line and is sorted, and the result is true. Cancelled: "Template not saved." and
// false with an empty description.
bool AskTemplateDescription(std::vector<std::string>& templateList, const std::string& fileName,
                            std::string& description);
