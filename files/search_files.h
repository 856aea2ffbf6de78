#pragma once

// The find-in-files command asks, for each file it passes, whether the file
// is a score holding a text. Only the texts of Text and Fulltext objects are
// looked at: in the older format a chained text whole, in text files each
// object's text on its own. The score in memory is not touched.

#include <string>

// True when a Text or Fulltext object of the score file (either format)
// holds the search text. Without caseSensitive the caller passes the search
// text in lower case and the file's texts are lower-cased before comparing.
// Files that are missing, not scores or unreadable give false, silently.
bool FileContainsText(const std::string& fileName, const std::string& searchText, bool caseSensitive);
