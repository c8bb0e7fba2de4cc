#pragma once
// The about box: the picture, the version, the build, and credits. A click anywhere on it
// closes it.

#include <QDialog>
#include <memory>
#include <string>

class QFrame;
class QLabel;
namespace Ui { class NewAboutBox; }

// The program's file version, compiled in from the build ("3.0.0"); empty when the build gave
// none.
void GetFileVersionString(std::string& version);

class TNewAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TNewAboutBox(QWidget* owner = nullptr);
    ~TNewAboutBox() override;

    QFrame* Panel1() const;
    QLabel* Image1() const;
    QLabel* Version() const;
    QLabel* Build() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::unique_ptr<Ui::NewAboutBox> ui;
};
