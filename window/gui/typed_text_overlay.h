#pragma once

// The provisional text of text mode as an overlay on the page image: the
// text typed so far, its frame when boxed and the line to its attach point.
// The page image itself never holds it; the window paints it over.

#include <QImage>
#include <QPoint>
#include <QRect>

struct EditSession;
struct FrameSettings;
struct Score;
struct TEditState;

// The page area the provisional text, its frame and the attach line cover
// (empty outside text mode), and their drawing onto a copy of that part of
// the page image whose pixel (0, 0) is the page point origin, in the
// settings' colours.
QRect TypedTextRect(const Score& score, const EditSession& session, const TEditState& edit);
void DrawTypedTextOn(const Score& score, const EditSession& session, const TEditState& edit, const FrameSettings& settings,
                     QImage& patch, QPoint origin);
