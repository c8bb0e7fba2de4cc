#pragma once
// The main window's status bar: a simple text (hints, progress texts) on the left and four
// panels on the right (0 the modified mark, 1 the file kind or a percentage, 2 spare, 3 the
// caret's line and column).

#include <QStatusBar>
#include <array>
#include <string>

class QLabel;

class TStatusLine : public QStatusBar {
    Q_OBJECT
public:
    static constexpr int kPanelCount = 4;
    explicit TStatusLine(QWidget* parent = nullptr);

    std::string SimpleText() const;
    void SetSimpleText(const std::string& text);
    std::string PanelText(int index) const;  // "" for an index out of range
    void SetPanelText(int index, const std::string& text);

private:
    QLabel* FSimple;
    std::array<QLabel*, kPanelCount> FPanels{};
};
