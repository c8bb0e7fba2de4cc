// Property storage: each kind's text form both ways, loading that leaves a bad value alone and
// goes on, string lists in their own section, object references, and a form storage that keeps
// a check box's state beside its placement.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QStringList>
#include <map>

#include "TestUtil.h"
#include "platform/Registry.h"
#include "widgets/KitProps.h"
#include "widgets/Placemnt.h"

namespace {
// One property of each kind the storage writes and reads, with defaults the loading test compares
// against.
class TSample : public QObject {
    Q_OBJECT
public:
    // Registered enums and flags are stored by their names, not by number.
    enum TShape { shRect, shRound, shEllipse };
    Q_ENUM(TShape)
    enum TPart { paTop = 1, paLeft = 2, paRight = 4 };
    Q_DECLARE_FLAGS(TParts, TPart)
    Q_FLAG(TParts)

    Q_PROPERTY(bool Flag MEMBER Flag)
    Q_PROPERTY(int Count MEMBER Count)
    Q_PROPERTY(TShape Shape MEMBER Shape)
    Q_PROPERTY(TParts Parts READ GetParts WRITE SetParts)
    Q_PROPERTY(double Ratio MEMBER Ratio)
    Q_PROPERTY(QString Caption MEMBER Caption)
    Q_PROPERTY(QStringList Lines MEMBER Lines)
    Q_PROPERTY(QObject* Buddy MEMBER Buddy)
    Q_PROPERTY(QVariant Extra MEMBER Extra)

    TParts GetParts() const { return Parts; }
    // Parts goes through accessors instead of MEMBER, so storage must use the property's write
    // method.
    void SetParts(TParts v) { Parts = v; }

    bool Flag = true;
    int Count = 7;
    TShape Shape = shRound;
    TParts Parts = paTop;
    double Ratio = 0.5;
    QString Caption = "Frames";
    QStringList Lines;
    QObject* Buddy = nullptr;
    QVariant Extra;
};

// A store of section -> ident -> value behind the three events.
struct TMemoryStore {
    // Section to ident to stored text.
    std::map<std::string, std::map<std::string, std::string>> Data;
    // Sections in the order they were erased.
    std::vector<std::string> Erased;
    void Bind(TPropsStorage& s) {
        s.OnReadString = [this](const std::string& sec, const std::string& id, const std::string& def) {
            auto a = Data.find(sec);
            // A missing section or ident returns the caller's default, as an ini file would.
            if (a == Data.end()) return def;
            auto b = a->second.find(id);
            return b == a->second.end() ? def : b->second;
        };
        s.OnWriteString = [this](const std::string& sec, const std::string& id, const std::string& v) {
            // Writing creates the section on first use.
            Data[sec][id] = v;
        };
        s.OnEraseSection = [this](const std::string& sec) {
            Erased.push_back(sec);
            Data.erase(sec);
        };
    }
};
}  // namespace

// The key joins component and property with a dot; an empty component gives an empty key.
TEST(KitProps, StoredPropKeys) {
    EXPECT_EQ(KitProps::StoredPropKey("FlatBtns", "Checked"), "FlatBtns.Checked");
    EXPECT_EQ(KitProps::StoredPropKey("", "Checked"), "");
    std::string c, p;
    // Spaces around each part are trimmed and only the first dot splits, so the property keeps
    // "Font.Size".
    EXPECT_TRUE(KitProps::ParseStoredPropKey(" Box . Font.Size ", c, p));
    EXPECT_EQ(c, "Box");
    EXPECT_EQ(p, "Font.Size");
    // A missing property or a missing dot fails the parse.
    EXPECT_FALSE(KitProps::ParseStoredPropKey("Box.", c, p));
    EXPECT_FALSE(KitProps::ParseStoredPropKey("Box", c, p));
}

TEST(KitProps, StoresEachKindAsText) {
    QObject owner;
    TSample obj;
    obj.setParent(&owner);
    obj.setObjectName("Sample");
    auto* buddy = new QObject(&owner);
    buddy->setObjectName("Partner");
    obj.Buddy = buddy;
    obj.Parts = TSample::TParts(TSample::paTop | TSample::paRight);
    obj.Ratio = 1.25;
    obj.Caption = "";
    obj.Lines = {"one", "two"};
    TMemoryStore store;
    TPropsStorage s;
    store.Bind(s);
    s.AOwner = &owner;
    // Each ident is the prefix "S_" followed by the property name.
    s.StoreObjectProps(&obj, "S_", "Sec");
    const auto& v = store.Data["Sec"];
    // Booleans are written "True", enums and flags by name with flags as a bracketed list, doubles
    // with a dot, references by object name.
    EXPECT_EQ(v.at("S_Flag"), "True");
    EXPECT_EQ(v.at("S_Count"), "7");
    EXPECT_EQ(v.at("S_Shape"), "shRound");
    EXPECT_EQ(v.at("S_Parts"), "[paTop,paRight]");
    EXPECT_EQ(v.at("S_Ratio"), "1.25");
    EXPECT_EQ(v.at("S_Caption"), "");    // an empty string is written
    EXPECT_EQ(v.count("S_Extra"), 0u);   // an empty variant is not
    EXPECT_EQ(v.at("S_Buddy"), "Partner");
    // A string list goes to its own section named after the main section and the ident, holding a
    // Count and one ItemN per line.
    EXPECT_EQ(store.Data["Sec.S_Lines"], (std::map<std::string, std::string>{{"Count", "2"}, {"Item0", "one"}, {"Item1", "two"}}));
    // The list's section is erased before writing, so items from a longer earlier list cannot
    // remain.
    EXPECT_EQ(store.Erased, std::vector<std::string>{"Sec.S_Lines"});
}

TEST(KitProps, LoadsTextsAndABadValueLeavesOnlyItsProperty) {
    struct Case {
        const char* ident;
        const char* text;
        const char* check;
    } cases[] = {
        {"S_Flag", "false", "Flag false"},
        {"S_Shape", "SHELLIPSE", "Shape ellipse"},
        {"S_Parts", "[ paLeft , paRight ]", "Parts left|right"},
        {"S_Ratio", "2.5", "Ratio 2.5"},
        {"S_Caption", "  Loop  ", "Caption trimmed"},
    };
    // Each case loads one good value among bad ones and checks that only the bad ones leave their
    // properties at the defaults.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.check);
        TSample obj;
        TMemoryStore store;
        TPropsStorage s;
        store.Bind(s);
        // A bad value before and after the good one: neither stops the loading.
        store.Data["Sec"]["S_Count"] = "x12";
        // Unknown enum names and a comma decimal are rejected, so Shape and Ratio keep shRound and
        // 0.5.
        store.Data["Sec"]["S_Shape"] = "shNone";
        store.Data["Sec"]["S_Ratio"] = "1,5";
        // In the Shape and Ratio cases this overwrites the bad value, so those cases test a good
        // one.
        store.Data["Sec"][c.ident] = c.text;
        s.LoadObjectProps(&obj, "S_", "Sec");
        EXPECT_EQ(obj.Count, 0);  // integers convert with a default of 0
        std::string check = c.check;
        // The case-insensitive "false" and "SHELLIPSE" are accepted, and flag names may have
        // spaces around them.
        EXPECT_EQ(obj.Flag, check != "Flag false");
        EXPECT_EQ(obj.Shape, check == "Shape ellipse" ? TSample::shEllipse : TSample::shRound);
        EXPECT_EQ(obj.Parts, check == "Parts left|right" ? TSample::TParts(TSample::paLeft | TSample::paRight)
                                                         : TSample::TParts(TSample::paTop));
        EXPECT_EQ(obj.Ratio, check == "Ratio 2.5" ? 2.5 : 0.5);
        // Text values are trimmed, "  Loop  " loading as "Loop".
        EXPECT_EQ(obj.Caption, check == "Caption trimmed" ? "Loop" : "Frames");
    }
}

TEST(KitProps, StringListsAndReferencesLoad) {
    QObject owner;
    TSample obj;
    obj.Lines = {"kept"};
    auto* partner = new QObject(&owner);
    partner->setObjectName("Partner");
    TMemoryStore store;
    TPropsStorage s;
    store.Bind(s);
    s.AOwner = &owner;
    store.Data["Sec.S_Lines"]["Count"] = "0";
    store.Data["Sec"]["S_Buddy"] = "partner";
    s.LoadObjectProps(&obj, "S_", "Sec");
    // A Count of 0 leaves the list alone instead of emptying it.
    EXPECT_EQ(obj.Lines, QStringList{"kept"});  // a count of 0 keeps the list
    // "partner" does not match "Partner", so the reference stays null.
    EXPECT_EQ(obj.Buddy, nullptr);              // names compare exactly among the children
    store.Data["Sec"]["S_Buddy"] = "Partner";
    store.Data["Sec.S_Lines"] = {{"Count", "2"}, {"Item0", "a"}};
    s.LoadObjectProps(&obj, "S_", "Sec");
    // Count 2 with only Item0 stored gives an empty string for the missing Item1.
    EXPECT_EQ(obj.Lines, (QStringList{"a", ""}));
    EXPECT_EQ(obj.Buddy, partner);
    // "(NULL)" clears the reference.
    store.Data["Sec"]["S_Buddy"] = "(NULL)";
    s.AOwner = &owner;
    s.LoadObjectProps(&obj, "S_", "Sec");
    EXPECT_EQ(obj.Buddy, nullptr);
}

TEST(FormStorage, KeepsACheckBoxBesideThePlacementAndDropsLinesOfMissingComponents) {
    TFreshConfig config;
    auto save = [](bool checked) {
        QWidget form;
        form.setObjectName("GIFAnimatorForm");
        auto* flat = new QCheckBox(&form);
        flat->setObjectName("FlatBtns");
        auto* gone = new QCheckBox(&form);
        gone->setObjectName("Thumbs");
        auto* storage = new TFormStorage(&form);
        storage->SetUseRegistry(true);
        storage->SetIniFileName("Software\\Test");
        storage->SetIniSection("GIFAnimator");
        // Lines naming no component and the line with no dot are dropped, leaving FlatBtns and
        // Thumbs.
        storage->SetStoredProps({"FlatBtns.Checked", "Missing.Checked", "Thumbs.Checked", "bad line"});
        EXPECT_EQ(storage->StoredProps().Count(), 2);
        delete gone;
        // Deleting a component also drops its line from the stored properties.
        EXPECT_EQ(storage->StoredProps().ToVector(), std::vector<std::string>{"FlatBtns.Checked"});
        form.show();
        flat->setChecked(checked);
        // Closing the form writes the check box's state.
        form.close();
    };
    save(true);
    TRegIniFile reg("Software\\Test");
    // The dot of the key becomes an underscore in the ident.
    EXPECT_EQ(reg.ReadString("GIFAnimator", "FlatBtns_Checked", ""), "True");
    save(false);
    EXPECT_EQ(TRegIniFile("Software\\Test").ReadString("GIFAnimator", "FlatBtns_Checked", ""), "False");

    // A lowercase "true" is written directly, to be loaded when the new form is shown.
    TRegIniFile("Software\\Test").WriteString("GIFAnimator", "FlatBtns_Checked", "true");
    QWidget form;
    form.setObjectName("GIFAnimatorForm");
    auto* flat = new QCheckBox(&form);
    flat->setObjectName("FlatBtns");
    auto* storage = new TFormStorage(&form);
    storage->SetUseRegistry(true);
    storage->SetIniFileName("Software\\Test");
    storage->SetIniSection("GIFAnimator");
    storage->SetStoredProps({"FlatBtns.Checked"});
    form.show();
    EXPECT_TRUE(flat->isChecked());
}

#include "KitPropsTest.moc"
