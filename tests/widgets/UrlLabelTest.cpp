// The link label: what a click opens, the opener started with the address as its only argument
// (a fake opener records its arguments), the colour while pressed and the Copy item.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QtTest/QTest>
#include <sys/stat.h>

#include "TestUtil.h"
#include "platform/EventLoop.h"
#include "platform/SysUtils.h"
#include "widgets/UrlLabel.h"

namespace {

// A program that writes its argument count and each argument in brackets to a file.
struct FakeOpener {
    TTempDir dir;
    FakeOpener() {
        dir.Write("opener", "#!/bin/sh\nprintf '%s\\n' \"$#\" > \"$0.tmp\"\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\" >> \"$0.tmp\"; done\n"
                            "mv \"$0.tmp\" \"$0.out\"\n");
        ::chmod(dir.File("opener").c_str(), 0700);
        UrlOpenerProgram = dir.File("opener");
    }
    ~FakeOpener() { UrlOpenerProgram.clear(); }
    // What the opener wrote; empty when it did not run within the time.
    std::string Output(int ms = 5000) {
        WaitUntil([&] { return FileExists(dir.File("opener.out")); }, std::chrono::milliseconds(ms));
        return FileExists(dir.File("opener.out")) ? dir.Read("opener.out") : std::string();
    }
};

}  // namespace

TEST(UrlLabel, TheAddressIsTheTrimmedUrlOrElseTheTrimmedCaption) {
    struct Case {
        const char* url;
        const char* caption;
        const char* address;
    } cases[] = {{"", " http://127.0.0.1/sp/ ", "http://127.0.0.1/sp/"},
                 {"  http://127.0.0.1/u  ", "shown text", "http://127.0.0.1/u"},
                 {"   ", "caption", "caption"},
                 {"", "  ", ""}};
    for (const Case& c : cases) {
        TUrlLabel label;
        label.SetURL(c.url);
        label.SetCaption(c.caption);
        EXPECT_EQ(label.Address(), c.address) << c.url << "|" << c.caption;
    }
}

TEST(UrlLabel, AClickHandsTheAddressToTheOpenerAsOneArgumentWithoutAShell) {
    FakeOpener opener;
    TUrlLabel label;
    label.resize(200, 20);
    // Blanks, quotes and shell characters stay inside the one argument; nothing is run by them.
    const std::string url = "http://127.0.0.1/a b;touch " + opener.dir.File("ran") + " & 'q' $(x)";
    label.SetURL(url);
    label.SetCaption("SP home page");
    QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(opener.Output(), "1\n[" + url + "]\n");
    EXPECT_FALSE(FileExists(opener.dir.File("ran")));
}

TEST(UrlLabel, ABlankLabelOpensNothing) {
    FakeOpener opener;
    TUrlLabel label;
    label.resize(50, 20);
    label.SetCaption("  ");
    QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(OpenUrlAddress(""));
    EXPECT_EQ(opener.Output(300), "");
}

TEST(UrlLabel, PressedShowsTheActiveColourAndCopyTakesTheCaption) {
    TUrlLabel label;
    label.resize(100, 20);
    label.SetCaption("http://127.0.0.1/x");
    EXPECT_EQ(label.FontColor(), TColor(0xFF0000));
    EXPECT_TRUE(label.font().underline());
    EXPECT_EQ(label.ActiveColor(), TColor(0x800080));
    // The release happens outside the label, so nothing is opened.
    QTest::mousePress(&label, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(label.FontColor(), TColor(0x800080));
    EXPECT_EQ(label.palette().color(QPalette::WindowText), ToQColor(0x800080));
    QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(500, 500));
    EXPECT_EQ(label.FontColor(), TColor(0xFF0000));

    label.CopyItem()->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("http://127.0.0.1/x"));
    EXPECT_EQ(label.CopyItem()->text(), QStringLiteral("Copy"));
}
