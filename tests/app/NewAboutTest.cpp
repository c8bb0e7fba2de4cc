// The about box.

#include <QLabel>
#include <QTest>

#include "AppFixture.h"
#include "app/NewAbout.h"

// GetFileVersionString gives the three-part version. The box shows the two-part form as its
// Version line and the full one as the Build line, and its image must have a pixmap loaded.
TEST(AboutBox, ShowsTheVersionAndTheBuildCompiledIn) {
    std::string version;
    GetFileVersionString(version);
    EXPECT_EQ(version, "3.0.0");
    TNewAboutBox box;
    EXPECT_EQ(box.Version()->text(), QStringLiteral("Version 3.0"));
    EXPECT_EQ(box.Build()->text(), QStringLiteral("(Build 3.0.0)"));
    EXPECT_FALSE(box.Image1()->pixmap().isNull());
}

// A fresh box is made for each part, since one click accepts and hides it. Each listed child must
// close the box with Accepted.
TEST(AboutBox, AClickOnAnyPartClosesIt) {
    for (const char* part : {"Version", "Build", "Image1", "SpellCredit", "Panel1"}) {
        TNewAboutBox box;
        box.show();
        QWidget* w = box.findChild<QWidget*>(QString::fromLatin1(part));
        ASSERT_NE(w, nullptr) << part;
        QTest::mouseClick(w, Qt::LeftButton);
        EXPECT_FALSE(box.isVisible()) << part;
        EXPECT_EQ(box.result(), QDialog::Accepted) << part;
    }
}
