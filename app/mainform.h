#pragma once

#include <QMainWindow>

// The program's frame window. It owns the settings store for the whole run.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;
};

// The key of the program's settings store.
inline constexpr const char* SettingsKey = "\\Software\\Quorvan Software\\Scorvane 6";
