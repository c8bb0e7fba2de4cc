// Forms in pages: the name=value list a submission builds, the Return and radio rules, reset,
// sizes, and the real Qt controls a page viewer gives them.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "DocTestUtil.h"
#include "TestUtil.h"
#include "platform/Application.h"
#include "viewer/PageForms.h"
#include "viewer/PageObjects.h"
#include "viewer/PageView.h"

namespace {

// Holds a recording host and a document parsed with that host and laid out 600 pixels wide at
// once, so the size tests can read widths and heights right after construction.
struct TFormDoc {
    TRecordingPageHost Host;
    std::unique_ptr<TTestDoc> Doc;
    // Host is declared before Doc, so it is built first and destroyed last: the document's pointer
    // to it stays valid for the document's whole life.
    explicit TFormDoc(const std::string& html) : Doc(std::make_unique<TTestDoc>(html, TParseCallbacks(), &Host)) {
        Doc->Layout(600);
    }
    // Returns the n-th control of dynamic type T, in LiveControls order, or nullptr when there are
    // fewer; because of the &&, n counts down only on matches, so Nth<TEditFormControlObj>(1)
    // skips exactly one edit whatever lies between.
    template <class T>
    T* Nth(int n = 0) {
        for (const auto& c : Doc->List.LiveControls)
            if (auto* t = dynamic_cast<T*>(c.get()); t && n-- == 0) return t;
        return nullptr;
    }
    // The last submission as "action|method|a=1&b=2"; empty when none.
    std::string Submitted() const {
        // Walks the recorded calls from the back so the newest FormSubmit record wins when a test
        // submits twice.
        for (auto it = Host.Calls.rbegin(); it != Host.Calls.rend(); ++it)
            if (it->rfind("FormSubmit ", 0) == 0) return *it;
        return "";
    }
    // Each recorded call adds the bool result of the prefix test, 1 for a FormSubmit record and 0
    // otherwise.
    int Submissions() const {
        int n = 0;
        for (const auto& c : Host.Calls) n += c.rfind("FormSubmit ", 0) == 0;
        return n;
    }
};

// Keeps what follows the last space, the joined pairs: for "FormSubmit \"go.cgi\" \"right\"
// \"text/plain\" \"post\" a=" it gives "a=". An empty record gives rfind npos, npos + 1 wraps to
// 0, and the whole empty string comes back.
std::string Values(const std::string& submitted) { return submitted.substr(submitted.rfind(' ') + 1); }

}  // namespace

// Each row builds its own page, runs its action, then checks either that nothing was sent or the
// name=value list of the last submission.
TEST(PageForms, SubmissionLists) {
    struct {
        const char* Name;
        const char* Html;
        std::function<void(TFormDoc&)> Act;
        const char* Expected;   // the values joined with '&'; "-" for no submission
    } rows[] = {
        {"Return in the one text box sends it and the hidden field in document order",
         "<form><input name=t value=abc><input type=hidden name=h value=1></form>",
         [](TFormDoc& f) { f.Nth<TEditFormControlObj>()->KeyDown(13); }, "t=abc&h=1"},
        {"Return with two text boxes sends nothing",
         "<form><input name=a><input name=b></form>",
         [](TFormDoc& f) { f.Nth<TEditFormControlObj>()->KeyDown(13); }, "-"},
        {"a key other than Return sends nothing", "<form><input name=a></form>",
         [](TFormDoc& f) { f.Nth<TEditFormControlObj>()->KeyDown(9); }, "-"},
        {"a named submit button without VALUE goes last as Submit",
         "<form><input type=submit name=go><input name=a value=1></form>",
         [](TFormDoc& f) { f.Nth<TButtonFormControlObj>()->ButtonClick(); }, "a=1&go=Submit"},
        {"a submit button without NAME adds nothing", "<form><input name=a value=1><input type=submit></form>",
         [](TFormDoc& f) { f.Nth<TButtonFormControlObj>()->ButtonClick(); }, "a=1"},
        {"a checked box without VALUE sends On, an unchecked one nothing",
         "<form><input type=checkbox name=c checked><input type=checkbox name=d><input type=submit></form>",
         [](TFormDoc& f) { f.Nth<TButtonFormControlObj>()->ButtonClick(); }, "c=On"},
        {"a text area sends one entry per line, an empty one none",
         "<form><textarea name=m>one\ntwo\nthree</textarea><textarea name=e></textarea><input type=submit></form>",
         [](TFormDoc& f) { f.Nth<TButtonFormControlObj>()->ButtonClick(); }, "m=one&m=two&m=three"},
        {"a combo box without SELECTED sends its first option, by text without VALUE",
         "<form><select name=s><option>first<option value=2>second</select><input type=submit></form>",
         [](TFormDoc& f) { f.Nth<TButtonFormControlObj>()->ButtonClick(); }, "s=first"},
        {"a multiple list box without SELECTED sends nothing, with two sends both",
         "<form><select multiple name=n><option>a<option>b</select>"
         "<select multiple name=m><option selected>x<option>y<option selected value=zz>z</select>"
         "<input type=submit></form>",
         [](TFormDoc& f) { f.Nth<TButtonFormControlObj>()->ButtonClick(); }, "m=x&m=zz"},
        {"a single list box without SELECTED sends its first option",
         "<form><select size=3 name=l><option>p<option>q</select><input type=submit></form>",
         [](TFormDoc& f) { f.Nth<TButtonFormControlObj>()->ButtonClick(); }, "l=p"},
        {"an image input sends its point once, at its place",
         "<form><input name=a value=1><input type=image name=map src=m.gif><input name=b value=2>"
         "<input type=submit name=go value=Go></form>",
         [](TFormDoc& f) {
             // The image click submits on its own, with its point at the image's place between a
             // and b; the later click on the submit button sends a, b and go without the point.
             auto* image = f.Nth<TImageFormControlObj>();
             image->XTmp = 10;
             image->YTmp = 20;
             image->ImageClick();
             EXPECT_EQ(Values(f.Submitted()), "a=1&map.x=10&map.y=20&b=2");
             f.Nth<TButtonFormControlObj>()->ButtonClick();
         },
         "a=1&b=2&go=Go"},
        {"an image input without NAME sends x= and y=", "<form><input type=image src=m.gif></form>",
         [](TFormDoc& f) {
             auto* image = f.Nth<TImageFormControlObj>();
             image->XTmp = 3;
             image->YTmp = 4;
             image->ImageClick();
         },
         "x=3&y=4"},
        {"a control outside any FORM still submits", "<input name=q value=w>",
         [](TFormDoc& f) { f.Nth<TEditFormControlObj>()->KeyDown(13); }, "q=w"},
    };
    // A fresh TFormDoc per row, so host calls recorded for one row never show up in the next.
    for (auto& r : rows) {
        TFormDoc f(r.Html);
        r.Act(f);
        // Values gives "" both for no submission and for an empty list, so the "-" rows count
        // submissions instead.
        if (std::string(r.Expected) == "-")
            EXPECT_EQ(f.Submissions(), 0) << r.Name;
        else
            EXPECT_EQ(Values(f.Submitted()), r.Expected) << r.Name;
    }
}

// The record reads action, target, enctype and method, each quoted, then the pairs; the method
// shows as its first four characters ("dele" for delete), and a form without METHOD reports Get.
TEST(PageForms, ActionTargetAndMethodAsWritten) {
    TFormDoc post("<form action=go.cgi target=right enctype=text/plain method=post><input name=a></form>");
    post.Nth<TEditFormControlObj>()->KeyDown(13);
    EXPECT_EQ(post.Submitted(), "FormSubmit \"go.cgi\" \"right\" \"text/plain\" \"post\" a=");
    TFormDoc del("<form method=delete><input name=a></form>");
    del.Nth<TEditFormControlObj>()->KeyDown(13);
    EXPECT_EQ(del.Submitted(), "FormSubmit \"\" \"\" \"\" \"dele\" a=");
    TFormDoc plain("<form><input name=a></form>");
    plain.Nth<TEditFormControlObj>()->KeyDown(13);
    EXPECT_EQ(plain.Submitted(), "FormSubmit \"\" \"\" \"\" \"Get\" a=");
}

// Radios in order: 0 r=1 checked, 1 r=2, 2 r=3, 3 R=4, 4 unnamed =5 checked, all in the first
// form, then 5 r=6 checked in a second form.
TEST(PageForms, RadioButtonsOfOneNameIgnoringCaseWithinTheirForm) {
    TFormDoc f("<form><input type=radio name=r value=1 checked><input type=radio name=r value=2>"
               "<input type=radio name=r value=3><input type=radio name=R value=4>"
               "<input type=radio name='' value=5 checked><input type=submit></form>"
               "<form><input type=radio name=r value=6 checked></form>");
    // Looks the button up again on each call instead of keeping pointers.
    auto r = [&](int n) { return f.Nth<TRadioButtonFormControlObj>(n); };
    // Clicking R unchecks r=1, since names are compared ignoring case, but leaves the unnamed
    // button and the other form's button alone.
    r(3)->Click();
    EXPECT_FALSE(r(0)->Checked);
    EXPECT_TRUE(r(3)->Checked);
    EXPECT_TRUE(r(4)->Checked) << "a button without a name is nobody's";
    EXPECT_TRUE(r(5)->Checked) << "another form's button";
    r(4)->Click();
    EXPECT_TRUE(r(3)->Checked) << "a button without a name unchecks nobody";
    f.Nth<TButtonFormControlObj>()->ButtonClick();
    // Only checked buttons of the submitting form are sent: R=4, then the unnamed one as "=5" with
    // its empty name.
    EXPECT_EQ(Values(f.Submitted()), "R=4&=5");
    // std::count used as a bool: at least one ObjectClick record names the clicked button R.
    EXPECT_TRUE(std::count(f.Host.Calls.begin(), f.Host.Calls.end(), "ObjectClick R \"\""));
}

// Changes every kind of control in the first form, and an edit in a second form, before pressing
// the first form's reset button.
TEST(PageForms, ResetRestoresItsOwnFormOnly) {
    TFormDoc f("<form><input name=a value=start><input type=checkbox name=c checked>"
               "<select name=s><option>x<option selected>y</select><textarea name=t>l1\nl2</textarea>"
               "<input type=reset></form><form><input name=b value=other></form>");
    auto* a = f.Nth<TEditFormControlObj>(0);
    auto* b = f.Nth<TEditFormControlObj>(1);
    auto* c = f.Nth<TCheckBoxFormControlObj>();
    auto* s = f.Nth<TComboFormControlObj>();
    auto* t = f.Nth<TTextAreaFormControlObj>();
    auto* reset = f.Nth<TButtonFormControlObj>();
    // A reset input without VALUE takes Reset as its value.
    EXPECT_EQ(reset->Value, "Reset");
    // The SELECTED second option sets ItemIndex to 1 at load; reset must bring it back after the
    // change to 0 below.
    EXPECT_EQ(s->ItemIndex, 1);
    a->Text = "typed";
    b->Text = "typed too";
    c->Click(false);
    // The flags choose the first option, moving the combo off its loaded selection.
    s->SelectionChanged(0, {true, false});
    t->TextChanged({"new"});
    reset->ButtonClick();
    EXPECT_EQ(a->Text, "start");
    EXPECT_TRUE(c->Checked);
    EXPECT_EQ(s->ItemIndex, 1);
    EXPECT_EQ(t->Lines, (std::vector<std::string>{"l1", "l2"}));
    // The second form's edit keeps its typed text: reset touches only its own form, and it never
    // submits.
    EXPECT_EQ(b->Text, "typed too");
    EXPECT_EQ(f.Submissions(), 0);
}

TEST(PageForms, KindsAndSizesFromTheLetterA) {
    // Fixed metrics: the 10-point control font is 5 pixels a character and 10 high.
    TFormDoc f("<select name=a><option>x</select><select size=2><option>x</select>"
               "<select multiple><option>x</select>"
               "<select size=3><option>a<option>b<option>c<option>d<option>e<option>f<option>g<option>h"
               "<option>i<option>j<option>k<option>l</select><select multiple></select>"
               "<input size=4><input type=submit value=Go><textarea rows=2 cols=3></textarea>"
               "<input type=bogus><input type=checkbox>");
    EXPECT_NE(f.Nth<TComboFormControlObj>(), nullptr);
    int lists = 0;
    // Counts list boxes that are not combo boxes: of the five SELECTs only the first, with neither
    // SIZE nor MULTIPLE, is a combo, so four remain.
    for (const auto& c : f.Doc->List.LiveControls)
        lists += dynamic_cast<TListBoxFormControlObj*>(c.get()) && !dynamic_cast<TComboFormControlObj*>(c.get());
    EXPECT_EQ(lists, 4) << "SIZE=2 and MULTIPLE make list boxes";
    TFormDoc twelve("<select multiple><option>a<option>b<option>c<option>d<option>e<option>f<option>g"
                    "<option>h<option>i<option>j<option>k<option>l</select><select multiple></select>");
    // A MULTIPLE list without SIZE shows eight rows although it has twelve options, and an empty
    // one still shows one row.
    EXPECT_EQ(twelve.Nth<TListBoxFormControlObj>(0)->LBSize, 8);
    EXPECT_EQ(twelve.Nth<TListBoxFormControlObj>(1)->LBSize, 1);
    auto* edit = f.Nth<TEditFormControlObj>(0);
    // SIZE=4 at 5 pixels a character plus 5: 4 × 5 + 5 = 25.
    EXPECT_EQ(edit->Width, 4 * 5 + 5);
    EXPECT_EQ(f.Nth<TEditFormControlObj>(1)->Type, "bogus") << "an unknown type is an edit";
    auto* go = f.Nth<TButtonFormControlObj>();
    // "Go" is 2 characters: 2 × 5 + 20 = 30 wide, and 10 + 8 = 18 high.
    EXPECT_EQ(go->Width, 2 * 5 + 20);
    EXPECT_EQ(go->Height, 10 + 8);
    auto* area = f.Nth<TTextAreaFormControlObj>();
    // ROWS=2 gives 2 × 10 + 5 + 4 = 29 high; COLS=3 gives 3 × 5 + 5 + 4 = 24 wide.
    EXPECT_EQ(area->Height, 2 * 10 + 5 + 4);
    EXPECT_EQ(area->Width, 3 * 5 + 5 + 4);
    EXPECT_EQ(f.Nth<TCheckBoxFormControlObj>()->FormAlign, 1);
}

TEST(PageForms, WithoutWindowsTheControlsArePainted) {
    TFormDoc f("<form><input name=a value=seen><input type=checkbox checked></form>");
    // With LiveControls off the host gives no windows, so the page must draw its controls on the
    // canvas.
    f.Host.LiveControls = false;
    TRecordingCanvas canvas(f.Doc->M);
    f.Doc->Paint(canvas, TRect{0, 0, 600, 400}, 0, 600, 0);
    bool text = false, tick = false;
    for (const auto& c : canvas.Calls) {
        text = text || c.find("\"seen\"") != std::string::npos;
        // A check mark shows up as one or more Line calls.
        tick = tick || c.rfind("Line ", 0) == 0;
    }
    EXPECT_TRUE(text);
    EXPECT_TRUE(tick);
    // rfind(...,0) != 0 means no recorded call begins with ShowControl.
    for (const auto& c : f.Host.Calls) EXPECT_NE(c.rfind("ShowControl", 0), 0u) << c;
}

// ---- through the page viewer's real controls ---------------------------------------------------

namespace {

// Runs a real viewer shown at 500 × 400 and keeps each submission as "action|method|a=1&b=2".
struct TViewerForms : ::testing::Test {
    std::unique_ptr<TPageViewer> V = std::make_unique<TPageViewer>();
    std::vector<std::string> Submitted;
    void SetUp() override {
        V->resize(500, 400);
        V->show();
        // The two unnamed strings, target and enctype, are dropped from the record.
        V->SetOnFormSubmit([this](TObject*, const std::string& a, const std::string&, const std::string&,
                                  const std::string& m, std::unique_ptr<TStringList> r) {
            std::string s = a + "|" + m + "|";
            for (int i = 0; i < r->Count(); ++i) s += (i ? "&" : "") + (*r)[i];
            Submitted.push_back(s);
        });
    }
    // Repaints at once so the page places its controls before the test looks them up, then runs
    // pending events.
    void Load(const std::string& s) {
        V->LoadFromBuffer(s.data(), static_cast<int>(s.size()));
        V->PaintPanel()->repaint();
        ProcessMessages();
    }
    template <class W>
    W* Find(const char* name) {
        // Finds a control by its object name, which the tests take to be the field's NAME.
        return V->PaintPanel()->findChild<W*>(name);
    }
};

}  // namespace

// selectAll before typing replaces "old"; Return in the single edit then sends it together with
// the hidden field.
TEST_F(TViewerForms, TypingAndReturnSubmitThroughTheRealEdit) {
    Load("<form action=find><input name=q value=old><input type=hidden name=h value=1></form>");
    auto* edit = Find<QLineEdit>("q");
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isVisible());
    EXPECT_EQ(edit->text(), "old");
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "new");
    QTest::keyClick(edit, Qt::Key_Return);
    ProcessMessages();
    EXPECT_EQ(Submitted, std::vector<std::string>{"find|Get|q=new&h=1"});
}

// Radios, combo and check box are changed through their widgets; the submission must show those
// values, and reset must bring back the loaded ones.
TEST_F(TViewerForms, ResetButtonAndRadiosWorkThroughTheirWindows) {
    Load("<form><input name=e value=v><input type=radio name=r value=1 checked>"
         "<input type=radio name=r value=2><select name=s><option>a<option selected>b</select>"
         "<input type=checkbox name=c><input type=reset name=rs><input type=submit name=go></form>");
    auto* edit = Find<QLineEdit>("e");
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    // Without selectAll the typed x is appended, giving "vx" in the submission.
    QTest::keyClicks(edit, "x");
    const auto radios = V->PaintPanel()->findChildren<QRadioButton*>();
    ASSERT_EQ(radios.size(), 2);
    QTest::mouseClick(radios[1], Qt::LeftButton);
    EXPECT_FALSE(radios[0]->isChecked());
    EXPECT_TRUE(radios[1]->isChecked());
    QTest::mouseClick(radios[1], Qt::LeftButton);
    EXPECT_TRUE(radios[1]->isChecked()) << "a second click leaves it checked";
    auto* combo = Find<QComboBox>("s");
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentIndex(), 1);
    combo->setCurrentIndex(0);
    QTest::mouseClick(Find<QCheckBox>("c"), Qt::LeftButton);
    QTest::mouseClick(Find<QPushButton>("go"), Qt::LeftButton);
    ProcessMessages();
    ASSERT_EQ(Submitted.size(), 1u);
    // The reset button rs is not in the list; only the clicked submit button go is, with Submit as
    // its value.
    EXPECT_EQ(Submitted[0], "|Get|e=vx&r=2&s=a&c=On&go=Submit");
    QTest::mouseClick(Find<QPushButton>("rs"), Qt::LeftButton);
    EXPECT_EQ(edit->text(), "v");
    EXPECT_TRUE(radios[0]->isChecked());
    EXPECT_FALSE(radios[1]->isChecked());
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_FALSE(Find<QCheckBox>("c")->isChecked());
}

// Eighty paragraphs push the second edit below the 400-pixel view, so only the first is drawn at
// load.
TEST_F(TViewerForms, ControlsScrolledOutOfViewAreHiddenAndAReloadFreesThem) {
    std::string html = "<form><input name=top>";
    for (int i = 0; i < 80; ++i) html += "<p>line " + std::to_string(i);
    html += "<input name=bottom></form>";
    Load(html);
    auto* top = Find<QLineEdit>("top");
    auto* bottom = Find<QLineEdit>("bottom");
    ASSERT_TRUE(top && bottom);
    // A control not drawn is hidden, or kept off view while a control has the focus.
    const auto onView = [](QWidget* w) { return w->isVisible() && w->x() > -1000 && w->y() > -100; };
    EXPECT_TRUE(onView(top));
    EXPECT_FALSE(onView(bottom));
    // Scrolling to the end and repainting swaps which control is drawn.
    V->ScrollTo(V->MaxVertical());
    V->PaintPanel()->repaint();
    EXPECT_FALSE(onView(top));
    EXPECT_TRUE(onView(bottom));
    EXPECT_GT(bottom->y(), 0);
    Load("<p>no form");
    // Replaced controls are freed with deferred deletes, which only happen once these posted
    // events are run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Find<QLineEdit>("top"), nullptr);
}
