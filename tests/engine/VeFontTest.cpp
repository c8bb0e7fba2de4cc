// The fixed-pitch font of the editor.
#include <gtest/gtest.h>

#include "engine/VeExcpt.h"
#include "engine/editor/VeFont.h"

TEST(CaretFontTest, FixedFontTakesOnlyFixedPitchFamilies) {
    // The font test depends on this family being known as fixed pitch on the machine, so the rest
    // is skipped when it is not.
    ASSERT_TRUE(FixedPitchFamilies().contains("Liberation Mono"));
    TVeFixedFont f;
    EXPECT_EQ(f.Name(), "Liberation Mono");
    int changes = 0;
    // The counter shows which calls raise OnChange; the ignored SetName calls must raise none.
    f.OnChange = [&] { ++changes; };
    f.SetName("Liberation Sans");  // proportional: ignored
    EXPECT_EQ(f.Name(), "Liberation Mono");
    f.SetName("liberation mono");  // not an exact name: ignored
    EXPECT_EQ(changes, 0);
    // A proportional QFont is refused with an exception, and the name stays as it was.
    EXPECT_THROW(f.Assign(QFont("Liberation Serif", 12)), EInvalidFixedFont);
    EXPECT_EQ(f.Name(), "Liberation Mono");
    // A QVariant that holds no font is refused with a different exception type.
    EXPECT_THROW(f.Assign(QVariant(12)), EInvalidFontParam);
    f.Assign(QFont("DejaVu Sans Mono", 12));
    EXPECT_EQ(f.Name(), "DejaVu Sans Mono");
    EXPECT_EQ(f.Size(), 12);
    f.SetStyle(fsBold | fsItalic);
    EXPECT_EQ(f.Style(), fsBold | fsItalic);
    EXPECT_EQ(changes, 2);
}
