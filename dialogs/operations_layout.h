#pragma once

// The shape shared by the dialogs that run a list of operations over a range
// of staves: a group of check boxes under a note inviting suggestions, the
// range beside it, and OK, Abort and Explain below.

#include <QString>

class QDialog;
class QGroupBox;
class QVBoxLayout;
class QWidget;
class TRadioGroup;

// The group of operations with its note; the check boxes go into boxLayout.
QGroupBox* NewOperationsGroup(const QString& title, QWidget* parent, QVBoxLayout*& boxLayout);

// "This stave", "This system", "This page", "Whole score", the system chosen.
TRadioGroup* NewStaveRangeGroup(const QString& staveWord, QWidget* parent);

// Lays the two groups out side by side above the buttons.
void LayOutOperationsDialog(QDialog* dialog, QGroupBox* operations, TRadioGroup* range);
