#pragma once

// Header and footer fields and page numbers. A page-level text may hold
// codes that each printed page fills with its own values: @P the page
// number, @N the file name, @F the whole path, @D the long date, @d the short
// date, @T the time, @L the last page number, [partname] nothing; @1, @2 and
// @3 print the page number and keep the whole text to odd pages, even pages,
// or odd pages after the first. The page number itself may also be printed
// on its own, in one of six styles at one of six places.
//
// The values of a page are a value of their own (TPageFields), made for the
// page being drawn and handed to whoever substitutes them.

#include "model/score.h"

#include <ctime>
#include <string>

struct TPageFields {
    int page = 0;              // @P, and @1, @2, @3
    std::string fileName;      // @N, at most 32 characters
    std::string fullPath;      // @F, at most 144
    std::string longDate;      // @D, at most 32
    std::string shortDate;     // @d, at most 16
    std::string time;          // @T, at most 16
    std::string lastPage;      // @L, at most 7
};

// The fields of page number `page` (as printed) of a score kept at `path`
// whose last page is numbered `lastPage`, at the time `now`. Dates read as
// "13 December 2026" (the month named in the user's language where the
// score's texts can hold the name) and "13/12/2026", the time as "09:05".
// The fields are score texts (code page 1252): the file's name, which is
// the system's in UTF-8, is converted.
TPageFields PageFieldsFor(int page, const std::string& path, int lastPage, const std::tm& now);
// The same for the score open now, at the local time now: its file, and
// its page count from the first page number on.
TPageFields PrepareHeaderFooterFields(const Score& score, int page);

// The text with its codes replaced (the first of each kind only), at most
// 255 characters; empty when an odd- or even-page code keeps it off this
// page.
std::string SubstituteFields(const std::string& text, const TPageFields& fields);

// The page-number styles: "$" stands for the page number, "*" for the last.
constexpr int PageNumberStyleCount = 6;
extern const char* const PageNumberStyles[PageNumberStyleCount];

// Where the automatic page number of page index `page` (1 the first page)
// goes, and what it reads.
struct TPageNumberMark {
    bool shown = false;
    int horizontal = 0;   // 0 left, 1 centre, 2 right
    bool top = true;
    std::string text;
};
TPageNumberMark PageNumberMarkFor(const TScoreSettings& settings, int page, int pageCount);
