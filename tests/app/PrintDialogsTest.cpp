// The print and page set-up dialogs, shown for real and driven to their end.

#include <gtest/gtest.h>

#include <QPrinter>
#include <QTest>

#include "TestUtil.h"
#include "app/PrintDialogs.h"
#include "platform/Dialogs.h"
#include "platform/Win1252.h"

// Printing to a PDF file keeps the real dialogs away from any device. Escape must make each dialog
// return false, and accept must return true with the output file name left as set.
TEST(PrintDialogs, TheRealDialogsAnswerOkAndCancel) {
    TTempDir dir;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(PathToQ(dir.File("out.pdf")));
    TRealDialogs real;
    // The WhenModal handler acts on the next modal dialog, so each handler covers only the Execute
    // call that follows it.
    WhenModal([](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); });
    EXPECT_FALSE(ExecutePrintDialog(printer));
    WhenModal([](QWidget* d) { QMetaObject::invokeMethod(d, "accept"); });
    EXPECT_TRUE(ExecutePrintDialog(printer));
    EXPECT_EQ(printer.outputFileName(), PathToQ(dir.File("out.pdf")));
    WhenModal([](QWidget* d) { QMetaObject::invokeMethod(d, "accept"); });
    EXPECT_TRUE(ExecutePrintSetupDialog(printer));
    WhenModal([](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); });
    EXPECT_FALSE(ExecutePrintSetupDialog(printer));
}
