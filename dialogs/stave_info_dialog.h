#pragma once

// "Stave information" ("Staff information"): facts about one stave, filled
// by FillStaveInfo; it has no result.

#include <QDialog>

#include <cstdint>

class QLabel;
struct Score;

class TStaveInfo : public QDialog {
    Q_OBJECT

public:
    // The words in the wording chosen (0 British, 1 American).
    explicit TStaveInfo(std::uint8_t terminology, QWidget* parent = nullptr);

    // The labels for stave n of `score`; outside 1..score.NStaves only its
    // number.
    void FillStaveInfo(Score& score, int pageWidth, int n);

    // The labels by name: "anum", "aname", "labinstruments",
    // "auniformvolume", "axposedist", "barnums", "aobjectcount",
    // "adensity", and the captions "labstavenum", "labbarnums".
    QLabel* label(const char* name) const;

private:
    std::uint8_t terminology_;
};
