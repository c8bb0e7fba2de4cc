#include <gtest/gtest.h>

#include <QCheckBox>

#include "DialogDriver.h"
#include "authoring/ui/InsertURL.h"
#include "engine/Setup.h"
#include "platform/Registry.h"
#include "ui_InsertURLBox.h"

namespace {
// The histories live in the configuration folder, which the settings point at a fresh one.
struct InsertURL : ::testing::Test {
    InsertURL() {
        TRegIniFile(Setup::GetRegistryKeyPath()).WriteString("Settings", "Config Dir", dir.Path());
    }
    TFreshConfig cfg;
    TTempDir dir;
};
}  // namespace

TEST_F(InsertURL, TheAddressFollowsTypeHostAndFile) {
    TInsertURLBox box;
    EXPECT_EQ(box.windowTitle(), "Link to URL");
    EXPECT_EQ(box.URL(), "");  // nothing changed yet
    box.ui->URLTypesCombo->setCurrentText("http://");
    box.ui->HostCombo->setEditText("www.example.org");
    box.ui->FileEdit->setText("Index.htm");
    EXPECT_EQ(box.URL(), "http://www.example.org/Index.htm");
    box.ui->HostCombo->setEditText("");
    EXPECT_EQ(box.URL(), "http://Index.htm");
}

// Browsed names used to be lower-cased with ':' turned into '|', which breaks links on this
// system: the name keeps its case, and a local path becomes a file URL.
TEST_F(InsertURL, ABrowsedFileKeepsItsCaseAndALocalPathBecomesAFileURL) {
    TInsertURLBox box;
    box.ui->HostCombo->setEditText("host");
    box.TakeFile("/srv/My Site/Page:1.HTM");
    EXPECT_EQ(box.ui->FileEdit->text(), "Page:1.HTM");
    EXPECT_EQ(box.URL(), "http://host/Page:1.HTM");
    box.ui->IncludeLocalPathCheck->setChecked(true);
    box.TakeFile("/srv/My Site/Page:1.HTM");
    EXPECT_EQ(box.ui->URLTypesCombo->currentText(), "file://");
    EXPECT_EQ(box.ui->HostCombo->currentText(), "");
    EXPECT_EQ(box.URL(), "file:///srv/My%20Site/Page:1.HTM");
}

TEST_F(InsertURL, OKKeepsEachAddressAndHostOnceInTheHistories) {
    for (int round = 0; round < 2; ++round) {
        std::string tag;
        ASSERT_TRUE(WithRealDialog(
            [](QWidget* w) {
                SetCombo(w, "HostCombo", "www.example.org");
                SetEdit(w, "FileEdit", "a.cgi?x=1&y=\"2\"");
                SetEdit(w, "TargetEdit", "_top");
                Click(w, "OKBtn");
            },
            [&] { return EditLink(nullptr, "", tag); }));
        EXPECT_EQ(tag, "<A HREF=\"http://www.example.org/a.cgi?x=1&y=&quot;2&quot;\" TARGET=\"_top\">");
    }
    EXPECT_EQ(dir.Read("URLS.HIS"), "http://www.example.org/a.cgi?x=1&y=\"2\"\r\n");
    EXPECT_EQ(dir.Read("HOSTS.HIS"), "www.example.org\r\n");
    TInsertURLBox box;
    EXPECT_EQ(box.ui->URLCombo->count(), 1);
    EXPECT_EQ(box.ui->HostCombo->count(), 1);

    // An edited link opens with its address and target, decoded, and is written back the same.
    const std::string edited = "<A HREF=\"x.htm?a=1&amp;b=&quot;\" TARGET=\"main\">";
    std::string tag;
    std::string shown;
    ASSERT_TRUE(WithRealDialog(
        [&shown](QWidget* w) {
            shown = w->findChild<QComboBox*>("URLCombo")->currentText().toStdString();
            Click(w, "OKBtn");
        },
        [&] { return EditLink(nullptr, edited, tag); }));
    EXPECT_EQ(shown, "x.htm?a=1&amp;b=\"");
    EXPECT_EQ(tag, edited);
}
