/*
 * Builds the frameless about box from its designer form and fills in the picture, a fixed version
 * text and the compiled-in build string. It watches the panel and every label, so a mouse press on
 * any of them, or on the dialog itself through mousePressEvent, accepts and closes the box.
 */
#include "NewAbout.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

#include "Artwork.h"
#include "platform/Win1252.h"
#include "ui_NewAboutBox.h"

#ifndef VELMORA_FILE_VERSION
// A build that defines no version gives an empty string, and the label then reads "(Build )".
#define VELMORA_FILE_VERSION ""
#endif

void GetFileVersionString(std::string& version) { version = VELMORA_FILE_VERSION; }

TNewAboutBox::TNewAboutBox(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), ui(std::make_unique<Ui::NewAboutBox>()) {
    ui->setupUi(this);
    ui->Image1->setPixmap(AboutPicture());
    ui->Version->setText(QStringLiteral("Version 3.0"));
    std::string build;
    GetFileVersionString(build);
    ui->Build->setText(ToQString("(Build " + build + ")"));
    // A click on the panel, the picture or any label closes the box.
    ui->Panel1->installEventFilter(this);
    // The labels are collected after setupUi, so every label the form created is watched.
    for (QLabel* label : findChildren<QLabel*>()) label->installEventFilter(this);
    adjustSize();
}

TNewAboutBox::~TNewAboutBox() = default;

bool TNewAboutBox::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        // Returning true consumes the press so that it goes no further.
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TNewAboutBox::mousePressEvent(QMouseEvent*) { accept(); }

QFrame* TNewAboutBox::Panel1() const { return ui->Panel1; }
QLabel* TNewAboutBox::Image1() const { return ui->Image1; }
QLabel* TNewAboutBox::Version() const { return ui->Version; }
QLabel* TNewAboutBox::Build() const { return ui->Build; }
