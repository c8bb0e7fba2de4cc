// Golden pages: each tests/viewer/golden/NAME.html rendered at 400 pixels through the viewer and
// the Qt canvas must match NAME.png within a small tolerance (font rasterising may differ by a
// shade here and there). On a mismatch the rendering is written beside it as NAME.actual.png.
// With VELMORA_UPDATE_GOLDEN=1 in the environment the expected pictures are rewritten instead.
// The pictures the pages show (ball.gif, lamp.gif, landscape.png, tile.png) stand beside them.
#include <gtest/gtest.h>

#include <QDir>

#include "TestUtil.h"
#include "platform/Win1252.h"
#include "tools/RenderPage.h"

namespace {

constexpr int GoldenWidth = 400;

std::string GoldenDir() { return SourceDir() + "/tests/viewer/golden/"; }

std::vector<std::string> GoldenPages() {
    std::vector<std::string> names;
    const QStringList files = QDir(PathToQ(GoldenDir())).entryList({"*.html"}, QDir::Files, QDir::Name);
    for (const QString& f : files) names.push_back(PathFromQ(f.chopped(5)));
    return names;
}

// The number of pixels whose colour differs by more than a shade in any channel.
int DifferingPixels(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 40 || std::abs(qGreen(p) - qGreen(q)) > 40 ||
                std::abs(qBlue(p) - qBlue(q)) > 40)
                ++n;
        }
    return n;
}

class GoldenPage : public ::testing::TestWithParam<std::string> {};

}  // namespace

TEST_P(GoldenPage, RendersAsTheExpectedPicture) {
    const std::string base = GoldenDir() + GetParam();
    const QImage actual = RenderHtmlFile(base + ".html", GoldenWidth).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(actual.isNull());
    if (qEnvironmentVariableIntValue("VELMORA_UPDATE_GOLDEN") == 1) {
        ASSERT_TRUE(actual.save(PathToQ(base + ".png"), "PNG"));
        return;
    }
    const QImage expected = QImage(PathToQ(base + ".png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(expected.isNull()) << "no expected picture " << base << ".png";
    const bool sameSize = actual.size() == expected.size();
    const int diff = sameSize ? DifferingPixels(actual, expected) : -1;
    const bool ok = sameSize && diff <= actual.width() * actual.height() / 10000;
    if (!ok) actual.save(PathToQ(base + ".actual.png"), "PNG");
    EXPECT_TRUE(sameSize) << actual.width() << "x" << actual.height() << " against " << expected.width() << "x"
                          << expected.height() << "; see " << base << ".actual.png";
    EXPECT_TRUE(ok) << diff << " pixels differ; see " << base << ".actual.png";
}

INSTANTIATE_TEST_SUITE_P(Pages, GoldenPage, ::testing::ValuesIn(GoldenPages()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
