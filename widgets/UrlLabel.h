#pragma once
// TUrlLabel: a label that looks and acts like a web link. A click opens its address (URL, or
// the caption when URL is blank) with the desktop's opener; the context menu's "Copy" puts the
// caption on the clipboard; while the left button is down the text shows ActiveColor.
//
// The opener is a program started with the address as its one argument (never through a
// shell, so no character of the address can change what runs): "xdg-open" unless the program
// sets another one.

#include <QLabel>
#include <string>

#include "platform/Types.h"

class QAction;
class QMenu;

// The program that opens addresses; empty means "xdg-open".
extern std::string UrlOpenerProgram;
// Starts the opener with Address as its single argument and does not wait for it; false when
// the address is empty or the program could not be started.
bool OpenUrlAddress(const std::string& Address);

class TUrlLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QString URL READ URLQ WRITE SetURLQ)
public:
    explicit TUrlLabel(QWidget* parent = nullptr);

    const std::string& URL() const { return FURL; }
    void SetURL(const std::string& v) { FURL = v; }
    QString URLQ() const;
    void SetURLQ(const QString& v);
    TColor ActiveColor() const { return FActiveColor; }
    void SetActiveColor(TColor v) { FActiveColor = v; }
    // The label's text (Windows-1252).
    std::string Caption() const;
    void SetCaption(const std::string& v);
    // The font colour shown now.
    TColor FontColor() const { return FFontColor; }

    // What a click opens: URL trimmed, or the caption trimmed when URL is blank.
    std::string Address() const;
    // The click: opens Address when it is not empty.
    void Click();
    // The "Copy" item.
    void CopyItemClick();
    QMenu* PopupMenu() const { return FMenu; }
    QAction* CopyItem() const { return FCopyItem; }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void SetFontColor(TColor c);

    std::string FURL;
    TColor FSavedColor = 0xFF0000;
    TColor FFontColor = 0xFF0000;
    TColor FActiveColor = 0x800080;
    QMenu* FMenu = nullptr;
    QAction* FCopyItem = nullptr;
    bool FPressed = false;
};
