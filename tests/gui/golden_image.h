#pragma once

// Comparing a drawn page with its checked-in picture, for the golden page
// tests and the regression corpus. SCORVANE_RENEW_GOLDEN=1 writes the
// pictures instead (the test then reports itself skipped).

#include "model/frame.h"

#include <QImage>

#include <filesystem>
#include <string>

// The folder a failing comparison writes what it saw to.
std::filesystem::path GoldenOutputFolder();

// True when the golden files are to be renewed rather than compared.
bool RenewingGolden();

// Compares `actual` with the picture in goldenFile within a thousandth of
// the page's ink, or renews the picture; a difference is a test failure
// that names the actual and difference pictures left in GoldenOutputFolder.
// `name` names them.
void ExpectPageMatchesGolden(const QImage& actual, const std::filesystem::path& goldenFile, const std::string& name);

// Puts the drawing state back to what a fresh program has, whatever the
// tests before left.
void ResetDrawingState();
