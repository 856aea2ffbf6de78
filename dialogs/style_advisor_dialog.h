#pragma once

// "Style Adviser" ("Style Advisor" in American wording): which topics the
// style report advises on (bit k for line k of the list: the bar-length
// check, bar lines, notes and rests, clef, key and time signatures, symbol
// positions, the program's own problems), over which range (1 this system,
// 2 this page, 3 the whole score) and how the report is written (bit 0
// with nil reports, bit 1 with advisory text). "Produce Report" accepts,
// Abort rejects; the caller presets it and writes the report.

#include <QDialog>

#include <cstdint>

class QCheckBox;
class QListWidget;
class TRadioGroup;

class Tstyleadvisor : public QDialog {
    Q_OBJECT

public:
    // Its words are in the wording chosen (terminology 0 British, 1 American).
    explicit Tstyleadvisor(std::uint8_t terminology, QWidget* parent = nullptr);

    std::int32_t GetTopics() const;
    void SetTopics(std::int32_t topics);
    int GetRange() const;
    void SetRange(int range);
    int GetOptions() const;
    void SetOptions(int options);

    QListWidget* topicList() const { return clbactions_; }
    TRadioGroup* rangeGroup() const { return rgRange_; }
    QCheckBox* advisoryBox() const { return cbAdvisory_; }
    QCheckBox* nilReportsBox() const { return cbnilreports_; }

private:
    void CheckAll(bool checked);

    QListWidget* clbactions_ = nullptr;
    TRadioGroup* rgRange_ = nullptr;
    QCheckBox* cbAdvisory_ = nullptr;
    QCheckBox* cbnilreports_ = nullptr;
};
