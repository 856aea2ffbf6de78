#pragma once

// "Stave information" ("Staff information"): facts about one stave, filled
// by FillStaveInfo; it has no result.

#include <QDialog>

class QLabel;
struct Score;

class TStaveInfo : public QDialog {
    Q_OBJECT

public:
    explicit TStaveInfo(QWidget* parent = nullptr);

    // The labels for stave n of `score`; outside 1..score.NStaves only its
    // number.
    void FillStaveInfo(Score& score, int pageWidth, int n);

    // The labels by name: "anum", "aname", "labinstruments",
    // "auniformvolume", "axposedist", "barnums", "aobjectcount",
    // "adensity", and the captions "labstavenum", "labbarnums".
    QLabel* label(const char* name) const;
};
