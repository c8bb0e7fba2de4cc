/*
 * Checks the reading of a page head into document properties, the building and reading of the BODY
 * and BGSOUND tags, and the stored list of document types, which falls back to built-in defaults
 * under a fresh configuration and keeps what is saved.
 */
#include <gtest/gtest.h>

#include "TestUtil.h"
#include "authoring/DocProps.h"

TEST(DocProps, HeadOfAFixturePage) {
    const std::string head =
        "<HEAD>\r\n"
        "<TITLE>  Fish &amp; Chips  </TITLE>\r\n"
        "<META NAME=\"Generator\" CONTENT=\"Velmora Pro 3.0\">\r\n"
        "<meta name=keywords content=\"fish, chips\">\r\n"
        "<META NAME=\"Description\" CONTENT=\"The &quot;best&quot; shop\">\r\n"
        "<META NAME=\"Author\" CONTENT=\"A. Cook\">\r\n"
        "<META NAME=\"Owner\" CONTENT=\"Shop &amp; Co\">\r\n"
        "<BGSOUND SRC=\"Sea.wav\" LOOP=\"infinite\">\r\n"
        "<LINK REL=\"STYLESHEET\" TYPE=\"text/css\" HREF=\"Site.css\">\r\n"
        "</HEAD>\r\n";
    TDocProps p;
    ReadDocHead(head, p);
    // The title is trimmed but keeps its entity, as does Owner, while Description has &quot;
    // turned into a quote; the lower-case, unquoted keywords meta is read like the others.
    EXPECT_EQ(p.Title, "Fish &amp; Chips");
    EXPECT_EQ(p.Keywords, "fish, chips");
    EXPECT_EQ(p.Description, "The \"best\" shop");
    EXPECT_EQ(p.Author, "A. Cook");
    EXPECT_EQ(p.Owner, "Shop &amp; Co");
    EXPECT_EQ(p.Sound, "Sea.wav");
    EXPECT_TRUE(p.LoopInfinite);
    EXPECT_EQ(p.LoopCount, "");
    EXPECT_EQ(p.StyleSheet, "Site.css");

    TDocProps q;
    ReadDocHead("<HEAD><BGSOUND SRC=a.au LOOP=3></HEAD>", q);
    // With no TITLE the default title stays, and an unquoted numeric LOOP fills LoopCount rather
    // than LoopInfinite.
    EXPECT_EQ(q.Title, "Document Title");
    EXPECT_FALSE(q.LoopInfinite);
    EXPECT_EQ(q.LoopCount, "3");
}

TEST(DocProps, BodyTags) {
    TDocProps p;
    // Default properties write no attributes at all.
    EXPECT_EQ(BuildBodyTag(p), "<BODY>");
    p.Image = "Back Ground.gif";
    p.Watermark = true;
    // The file name is quoted as it is, space included.
    EXPECT_EQ(BuildBodyTag(p), "<BODY BACKGROUND=\"Back Ground.gif\" BGPROPERTIES=\"fixed\">");
    p = TDocProps{};
    p.Background = 0xFFFFFF;
    p.Link = 0x008000;
    EXPECT_EQ(BuildBodyTag(p), "<BODY BGCOLOR=\"#ffffff\" LINK=\"#008000\">");

    TDocProps r;
    ReadBodyTag("<BODY BGCOLOR=\"#FFFFFF\" TEXT=\"#000080\" BACKGROUND=\"tile.png\" BGPROPERTIES=\"FIXED\">", r);
    EXPECT_EQ(r.Background, 0xFFFFFFu);
    // Colours are held with blue in the high byte: TEXT="#000080" reads as 0x800000, and the
    // builder writes it back as #000080.
    EXPECT_EQ(r.Text, 0x800000u);
    EXPECT_EQ(r.Link, kDefaultLink);  // absent: the default stays
    EXPECT_EQ(r.Image, "tile.png");
    EXPECT_TRUE(r.Watermark);
    // The rebuilt tag writes the image attributes before the colours, lower-cases "fixed", and
    // leaves out Link, which is still at its default.
    EXPECT_EQ(BuildBodyTag(r),
              "<BODY BACKGROUND=\"tile.png\" BGPROPERTIES=\"fixed\" BGCOLOR=\"#ffffff\" TEXT=\"#000080\">");
    r.SetDefaultColors();
    EXPECT_EQ(r.Background, kDefaultBackground);
}

TEST(DocProps, BGSoundVariants) {
    TDocProps p;
    // With no sound no tag is written at all.
    EXPECT_EQ(BuildBGSoundTag(p), "");
    p.Sound = "Sea.wav";
    EXPECT_EQ(BuildBGSoundTag(p), "<BGSOUND SRC=\"Sea.wav\">");
    p.LoopCount = "3";
    EXPECT_EQ(BuildBGSoundTag(p), "<BGSOUND SRC=\"Sea.wav\" LOOP=\"3\">");
    p.LoopInfinite = true;
    // LoopInfinite wins over a LoopCount that is set.
    EXPECT_EQ(BuildBGSoundTag(p), "<BGSOUND SRC=\"Sea.wav\" LOOP=\"infinite\">");
}

TEST(DocProps, DocumentTypesFromTheSettingsOrTheDefaults) {
    TFreshConfig cfg;
    TStringList list;
    LoadDocTypes(list);
    // A fresh configuration holds no saved list, so the 22 built-in types are loaded; an added one
    // survives a save and a reload.
    ASSERT_EQ(list.Count(), 22);
    EXPECT_EQ(list[0], "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">");
    EXPECT_EQ(list[6], "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML 2.0 Strict Level 0//EN\">");
    EXPECT_EQ(list[21], "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML//EN\">");
    list.Add("<!DOCTYPE HTML>");
    SaveDocTypes(list);
    TStringList again;
    LoadDocTypes(again);
    ASSERT_EQ(again.Count(), 23);
    EXPECT_EQ(again[22], "<!DOCTYPE HTML>");
}
