#pragma once
// The splash window shown while the main window builds itself: a raised panel holding the
// splash picture, no caption. The main window creates it, centres it on the screen, shows and
// paints it at once, and frees it when the main window is first shown.

#include <QWidget>
#include <memory>

class QFrame;
class QLabel;
namespace Ui { class NewSplashBox; }

class TNewSplashBox : public QWidget {
    Q_OBJECT
public:
    explicit TNewSplashBox(QWidget* owner = nullptr);
    ~TNewSplashBox() override;

    // Centres the window on the screen, shows it and paints it before returning.
    void ShowAndPaint();

    QFrame* Panel1() const;
    QLabel* Image1() const;

private:
    std::unique_ptr<Ui::NewSplashBox> ui;
};
