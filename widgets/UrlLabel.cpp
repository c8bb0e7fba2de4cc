/*
 * Provides a clickable link label and the helper that launches addresses. A left press swaps the
 * text to ActiveColor and remembers the previous colour. The matching release restores it and,
 * when still over the label, opens Address. Address falls back from the trimmed URL to the trimmed
 * caption. The context menu's Copy item is wired in the constructor.
 */
#include "UrlLabel.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>

#include "platform/SysUtils.h"
#include "platform/Win1252.h"

std::string UrlOpenerProgram;

bool OpenUrlAddress(const std::string& Address) {
    if (Address.empty()) return false;
    const QString program = UrlOpenerProgram.empty() ? QStringLiteral("xdg-open") : PathToQ(UrlOpenerProgram);
    // The address is passed as one list element, never parsed into several arguments. The call
    // does not wait for the program to exit.
    return QProcess::startDetached(program, {ToQString(Address)});
}

TUrlLabel::TUrlLabel(QWidget* parent) : QLabel(parent) {
    setCursor(Qt::PointingHandCursor);
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    // Goes through SetFontColor so FFontColor and the palette start in step.
    SetFontColor(0xFF0000);
    FMenu = new QMenu(this);
    FCopyItem = FMenu->addAction(QStringLiteral("Copy"));
    FCopyItem->setObjectName(QStringLiteral("CopyItem"));
    connect(FCopyItem, &QAction::triggered, this, [this] { CopyItemClick(); });
}

QString TUrlLabel::URLQ() const { return ToQString(FURL); }
void TUrlLabel::SetURLQ(const QString& v) { FURL = FromQString(v); }
std::string TUrlLabel::Caption() const { return FromQString(text()); }
void TUrlLabel::SetCaption(const std::string& v) { setText(ToQString(v)); }

void TUrlLabel::SetFontColor(TColor c) {
    FFontColor = c;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, ToQColor(c));
    setPalette(p);
}

std::string TUrlLabel::Address() const {
    std::string a = Trim(FURL);
    // A URL of only blanks counts as absent.
    return a.empty() ? Trim(Caption()) : a;
}

void TUrlLabel::Click() { OpenUrlAddress(Address()); }

// Copies the displayed caption, not the URL.
void TUrlLabel::CopyItemClick() { QApplication::clipboard()->setText(text()); }

void TUrlLabel::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        FPressed = true;
        // Saves the colour shown before the press so the release can restore it.
        FSavedColor = FFontColor;
        SetFontColor(FActiveColor);
    }
    QLabel::mousePressEvent(e);
}

void TUrlLabel::mouseReleaseEvent(QMouseEvent* e) {
    QLabel::mouseReleaseEvent(e);
    // Acts only on a release that ends a left press begun on this label.
    if (e->button() != Qt::LeftButton || !FPressed) return;
    FPressed = false;
    SetFontColor(FSavedColor);
    // Releasing outside the label cancels the click after the colour is restored.
    if (rect().contains(e->position().toPoint())) Click();
}

void TUrlLabel::contextMenuEvent(QContextMenuEvent* e) { FMenu->popup(e->globalPos()); }
