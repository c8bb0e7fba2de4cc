/*
 * Builds the caption-less, always-on-top splash window from its form. ShowAndPaint then centres it
 * on the primary screen and paints it at once.
 */
#include "NewSplash.h"

#include <QGuiApplication>
#include <QScreen>

#include "Artwork.h"
#include "ui_NewSplashBox.h"

TNewSplashBox::TNewSplashBox(QWidget* owner)
    : QWidget(owner, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      ui(std::make_unique<Ui::NewSplashBox>()) {
    ui->setupUi(this);
    ui->Image1->setPixmap(SplashPicture());
    adjustSize();
}

TNewSplashBox::~TNewSplashBox() = default;

void TNewSplashBox::ShowAndPaint() {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect area = screen->geometry();
        // The top-left corner is the screen centre less half the window size: a centre of
        // (960,540) with a 400x300 window gives (760,390).
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    repaint();
}

QFrame* TNewSplashBox::Panel1() const { return ui->Panel1; }
QLabel* TNewSplashBox::Image1() const { return ui->Image1; }
