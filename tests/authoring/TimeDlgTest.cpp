/*
 * Drives the date and time picker in two ways. First a dialog built directly has its list checked
 * and is then chosen from with a double-click. Then the ChooseDateTime entry point is run through
 * WithRealDialog, where Enter on a row picks that row.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <algorithm>
#include <QTimer>

#include "DialogDriver.h"
#include "authoring/ui/TimeDlg.h"
#include "ui_TimeDialog.h"

TEST(TimeDialog, ListsTheMomentAndADoubleClickOrEnterChooses) {
    const TDateTimeParts moment{2024, 3, 5, 14, 7, 9, 0};
    {
        TTimeDialog d(nullptr, moment);
        EXPECT_EQ(d.windowTitle(), "Date and Time formats");
        ASSERT_EQ(d.ui->TimeBox->count(), 38);
        EXPECT_EQ(d.SelectedLine(), "3/5/2024 2:07:09 PM 2:07 PM");  // the first line is selected
        // The single-shot timer fires only once exec has started its modal loop, so the
        // double-click arrives while the dialog is running.
        QTimer::singleShot(0, &d, [&d] {
            QListWidgetItem* item = d.ui->TimeBox->item(37);
            d.ui->TimeBox->setCurrentItem(item);
            emit d.ui->TimeBox->itemDoubleClicked(item);
        });
        EXPECT_EQ(d.exec(), QDialog::Accepted);
        EXPECT_EQ(d.SelectedLine(), "2:07:09 PM");
    }
    std::string line;
    ASSERT_TRUE(WithRealDialog(
        [](QWidget* w) {
            auto* box = w->findChild<QListWidget*>("TimeBox");
            box->setFocus();
            // Row 5 is the sixth line, counting from zero.
            box->setCurrentRow(5);
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(box, &enter);
        },
        [&] { return ChooseDateTime(nullptr, line); }));
    // Line 6 is today's date alone in the form "m/d/yyyy".
    EXPECT_EQ(std::count(line.begin(), line.end(), '/'), 2) << line;
    EXPECT_EQ(line.find(' '), std::string::npos) << line;
}
