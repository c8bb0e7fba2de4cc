/*
 * Tests the key-to-command layer: the three built-in binding tables, the processor's Translate
 * state machine, saving and loading tables as text, unique table names, the mapping from Qt key
 * events to virtual keys, and controller settings. Translate takes a key and its shift bits and
 * returns either a command or a control code: wait for a second key, discard the key, or not a
 * command. The state checks confirm the processor is back in state 0 after each completed,
 * discarded or non-command key. Each test makes its own processor or controller.
 */
#include <gtest/gtest.h>

#include <QWidget>
#include <set>

#include "TestUtil.h"
#include "engine/VeBase.h"
#include "engine/VeCmd.h"
#include "platform/VirtualKeys.h"

namespace {
// Shift-state bits, kept short so that expected bindings read as C | S.
constexpr uint8_t C = ssCtrlBit, S = ssShiftBit;
}

// Tables are checked by index in their built-in order, and only the first one starts active. The
// set fails the test when two entries of one table report the same Keys() value.
TEST(CommandTableTest, BuiltInTablesHaveTheirSizesOrderAndNoKeyTwice) {
    TVeCommandProcessor p;
    ASSERT_EQ(p.TableCount(), 3);
    const std::pair<const char*, int> expect[] = {{"Default", 64}, {"WordStar", 40}, {"Grid", 38}};
    for (int i = 0; i < 3; ++i) {
        TVeCommandTable& t = p.Table(i);
        EXPECT_EQ(t.TableName, expect[i].first);
        EXPECT_EQ(t.Count(), expect[i].second);
        EXPECT_EQ(t.IsActive, i == 0);
        std::set<uint32_t> keys;
        for (const auto& e : t.Entries()) EXPECT_TRUE(keys.insert(e.Keys()).second) << t.TableName << " binds a key twice";
    }
    const TVeCommandTable& d = p.Table(0);
    // Checking the first entry and the entry at index 63, the last one of Default's 64, fixes the
    // table's order as well as its size.
    EXPECT_EQ(d.GetEntry(0), (TVeCommandEntry{VK_LEFT, 0, 0, 0, ccLeft}));
    EXPECT_EQ(d.GetEntry(63), (TVeCommandEntry{'9', C | S, 0, 0, ccSetMarker9}));
    // Index 3 is one past the three tables, so the lookup throws.
    EXPECT_THROW(p.Table(3), ETableNotFound);
}

// Each inner vector is one key sequence, and the state is checked after it. A first key such as
// Ctrl+Q gives vcWaitSecond. A plain letter after it gives a quick-key command counted up from
// 256: A is 256, B is 257 and Z is 256 + 25 = 281. A Ctrl'd second key is discarded, and pressing
// Shift on its own leaves the processor waiting.
TEST(CommandTableTest, TranslationRunsTheTwoKeyStateMachine) {
    std::unique_ptr<TVeController> main(CreateMainController(nullptr));
    TVeCommandProcessor& p = main->EntryCommands();
    struct Step {
        const char* name;
        uint8_t key, shift;
        uint16_t result;
    };
    const std::vector<std::vector<Step>> sequences = {
        {{"Ctrl+Q waits", 'Q', C, vcWaitSecond}, {"then A is QuickKey A", 'A', 0, 256}},
        {{"Ctrl+Q waits", 'Q', C, vcWaitSecond}, {"then Z is QuickKey Z", 'Z', 0, 281}},
        {{"Ctrl+Q waits", 'Q', C, vcWaitSecond}, {"Ctrl+A completes nothing", 'A', C, vcDiscardKey}},
        {{"Ctrl+Q waits", 'Q', C, vcWaitSecond}, {"Shift alone keeps waiting", VK_SHIFT, S, vcWaitSecond},
         {"then B", 'B', 0, 257}},
        {{"a lone modifier is no command", VK_CONTROL, C, vcKeyNotCommand}},
        {{"a plain letter is no command", 'A', 0, vcKeyNotCommand}},
        {{"Ctrl+Z is undo", 'Z', C, ccUndo}, {"Ctrl+Shift+Z is redo", 'Z', C | S, ccRedo}},
        {{"Ctrl+3 goes to bookmark 3", '3', C, ccGotoMarker0 + 3}},
    };
    for (const auto& seq : sequences) {
        for (const Step& s : seq) {
            SCOPED_TRACE(s.name);
            EXPECT_EQ(p.Translate(s.key, s.shift), s.result);
        }
        // Every sequence must leave state 0, whether it ended in a command, a discard or a
        // non-command key.
        EXPECT_EQ(p.State(), 0);
    }
}

// With only WordStar active, the second key of Ctrl+Q gives ccHome whether it is pressed with Ctrl
// or with no modifier. Shift alone discards it. Ctrl+P puts the processor in state 2, and there
// the next key is returned untranslated. The same key pressed again maps normally to ccLeft, which
// shows the state was reset.
TEST(CommandTableTest, WordStarSecondKeysAcceptNoShiftOrCtrlAndCtrlPTakesTheNextKeyLiterally) {
    TVeCommandProcessor p;
    // Default is switched off so that Ctrl+Q and Ctrl+S resolve through the WordStar bindings
    // alone.
    p.Table(0).IsActive = false;
    p.Table(1).IsActive = true;
    EXPECT_EQ(p.Translate('Q', C), vcWaitSecond);
    EXPECT_EQ(p.Translate('S', C), ccHome);
    EXPECT_EQ(p.Translate('Q', C), vcWaitSecond);
    EXPECT_EQ(p.Translate('S', 0), ccHome);
    EXPECT_EQ(p.Translate('K', C), vcWaitSecond);
    EXPECT_EQ(p.Translate('5', S), vcDiscardKey);  // Shift is neither none nor Ctrl
    EXPECT_EQ(p.Translate('P', C), ccCtrlChar);
    EXPECT_EQ(p.State(), 2);
    EXPECT_EQ(p.Translate('S', C), vcKeyNotCommand);  // taken literally, not as ccLeft
    EXPECT_EQ(p.Translate('S', C), ccLeft);
}

// Saving finds the table by a lowercase name. The file is the table name on a CRLF line, followed
// by one right-aligned row of numbers per entry. Reloading adds a fourth table with the same
// entries.
TEST(CommandTableTest, ATableFileRoundTripsAndAWrongLineIsRefusedByNumber) {
    TTempDir dir;
    TVeCommandProcessor p;
    p.SaveTableToFile("wordstar", dir.File("ws.tbl"));
    const std::string text = dir.Read("ws.tbl");
    EXPECT_EQ(text.substr(0, 10), "WordStar\r\n");
    // This row is key 83 ('S'), then 4, 0, 0, and command 46. The test's comment names it Ctrl+S
    // ccLeft.
    EXPECT_NE(text.find("  83   4   0   0    46\r\n"), std::string::npos);  // Ctrl+S ccLeft
    int i = p.LoadTableFromFile(dir.File("ws.tbl"));
    // The name WordStar is already taken, so the loaded copy gets the suffix 1.
    EXPECT_EQ(p.Table(i).TableName, "WordStar1");
    EXPECT_EQ(p.Table(i).Entries(), p.Table(1).Entries());

    const std::pair<const char*, const char*> bad[] = {
        {"a word", "Mine\r\n  37   0   0   0    46\r\n  37   x   0   0    46\r\n"},
        {"a key out of range", "Mine\r\n  37   0   0   0    46\r\n 300   0   0   0    46\r\n"},
        {"a command out of range", "Mine\r\n  37   0   0   0    46\r\n  37   0   0   0 70000\r\n"},
        {"too few numbers", "Mine\r\n  37   0   0   0    46\r\n  37   0   0\r\n"},
        {"a negative number", "Mine\r\n  37   0   0   0    46\r\n  -1   0   0   0    46\r\n"},
    };
    for (auto [name, content] : bad) {
        SCOPED_TRACE(name);
        dir.Write("bad.tbl", content);
        // The table starts with one entry, so any entry kept from a failed load would change its
        // count.
        TVeCommandTable t;
        t.AddEntry(TVeCommandEntry{1, 2, 3, 4, 5});
        try {
            t.LoadFromTextFile(dir.File("bad.tbl"));
            ADD_FAILURE() << "loaded";
        } catch (const EReadError& e) {
            // The error message must name the faulty line.
            EXPECT_NE(e.Message.find("line 3"), std::string::npos) << e.Message;
        }
        EXPECT_EQ(t.Count(), 1);  // unchanged
        // The count is 4: the three built-in tables plus WordStar1 from the round trip. A failed
        // processor load must not add a fifth.
        EXPECT_EQ(p.TableCount(), 4);
        EXPECT_THROW(p.LoadTableFromFile(dir.File("bad.tbl")), EReadError);
        EXPECT_EQ(p.TableCount(), 4);
    }
}

// When a name is taken, CreateTable numbers it: Default becomes Default1, and a second request for
// Default1 gives Default2. Mine7 is free, so it is kept as given. Table lookup ignores case.
// AddCommand throws for an unknown table and for a key already bound, such as Ctrl+Z for undo. The
// free Ctrl+J then translates to the new command 300.
TEST(CommandTableTest, TableNamesAreMadeUniqueAndCommandsCheckedForDuplicates) {
    TVeCommandProcessor p;
    EXPECT_EQ(p.Table(p.CreateTable("Default", true)).TableName, "Default1");
    EXPECT_EQ(p.Table(p.CreateTable("Default1", true)).TableName, "Default2");
    EXPECT_EQ(p.Table(p.CreateTable("Mine7", true)).TableName, "Mine7");
    EXPECT_NE(p.GetTableByName("grid"), nullptr);
    EXPECT_THROW(p.AddCommand("nosuch", TVeCommandEntry{'A', C, 0, 0, 300}), ETableNotFound);
    EXPECT_THROW(p.AddCommand("default", TVeCommandEntry{'Z', C, 0, 0, 300}), EDuplicateCommand);
    p.AddCommand("default", TVeCommandEntry{'J', C, 0, 0, 300});
    EXPECT_EQ(p.Translate('J', C), 300);
}

// Qt cursor, paging and function keys map to their VK_ codes, and letters and digits map to their
// character codes. Ctrl+Shift is kept as C | S. A key that comes with text under AltGr
// (GroupSwitch) or under Ctrl+Alt is marked AltGrChar with its shift bits cleared, so it stays a
// character instead of being read as a Ctrl binding.
TEST(CommandTableTest, QtKeysMapToVirtualKeysAndAltGrStaysACharacter) {
    EXPECT_EQ(VirtualKeyFromQtKey(Qt::Key_Left), VK_LEFT);
    EXPECT_EQ(VirtualKeyFromQtKey(Qt::Key_PageDown), VK_NEXT);
    EXPECT_EQ(VirtualKeyFromQtKey(Qt::Key_Q), 'Q');
    EXPECT_EQ(VirtualKeyFromQtKey(Qt::Key_7), '7');
    EXPECT_EQ(VirtualKeyFromQtKey(Qt::Key_F2), VK_F2);
    TVirtualKey k = VirtualKeyFromQt(Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier, QString());
    EXPECT_EQ(k.Key, 'Q');
    EXPECT_EQ(k.Shift, C | S);
    EXPECT_FALSE(k.AltGrChar);
    k = VirtualKeyFromQt(Qt::Key_Q, Qt::GroupSwitchModifier, QStringLiteral("@"));
    EXPECT_TRUE(k.AltGrChar);
    EXPECT_EQ(k.Shift, 0);
    k = VirtualKeyFromQt(Qt::Key_E, Qt::ControlModifier | Qt::AltModifier, QString(QChar(0x20AC)));
    EXPECT_TRUE(k.AltGrChar);
    EXPECT_EQ(k.Shift, 0);
}

// Epoch starts at 1900. Setting 1500 leaves it unchanged, while 2000 is accepted.
TEST(CommandTableTest, ControllerKeepsEpochVersionAndSpecialControls) {
    TVeController c;
    EXPECT_EQ(c.Epoch(), 1900);
    c.SetEpoch(1500);
    EXPECT_EQ(c.Epoch(), 1900);
    c.SetEpoch(2000);
    EXPECT_EQ(c.Epoch(), 2000);
    EXPECT_EQ(c.Version(), "2.16");
    // The cancel object is made on the heap so it can be deleted while the controller still refers
    // to it.
    auto* cancel = new QObject;
    c.BtnCancel = cancel;
    EXPECT_TRUE(c.IsSpecialControl(cancel));
    QObject other;
    EXPECT_FALSE(c.IsSpecialControl(&other));
    // Once the handler is set, its out parameter decides the answer, and here only &other counts
    // as special.
    c.OnIsSpecialControl = [&](QObject* o, bool& s) { s = o == &other; };
    EXPECT_TRUE(c.IsSpecialControl(&other));
    delete cancel;
    // Deleting the object sets BtnCancel to null, so the controller holds no dangling pointer.
    EXPECT_TRUE(c.BtnCancel.isNull());
}
