/*
 * Tests the form HTML generator apart from any window: the order of controls by Top, the lines
 * each control kind writes inside the FORM tags, the FORM line built from the settings, and the
 * validation script added when verification is on. Verification functions come from a folder whose
 * list file names them and whose .jsf files hold their text; the fixture builds such a folder with
 * two functions.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "TestUtil.h"
#include "authoring/FormGen.h"
#include "platform/SysUtils.h"

namespace {

TFDControl Control(TFDKind kind, const std::string& name = "") {
    TFDControl c;
    c.Kind = kind;
    c.Name = name;
    return c;
}

// Counts the lines that contain what, not its occurrences, so a line with two matches adds one.
size_t Count(const std::vector<std::string>& lines, const std::string& what) {
    size_t n = 0;
    for (const std::string& l : lines) n += l.find(what) != std::string::npos;
    return n;
}

// A JavaScript folder with two listed functions.
struct FormGen : ::testing::Test {
    FormGen() {
        // The list has CRLF endings, padding around a name and a blank line, so names must be
        // trimmed and empty lines skipped; IsNumber.jsf uses LF endings to cover both kinds.
        WriteFileAtomic(dir.Path() + "jsfuncs.lst", "IsEmail\r\n  IsNumber  \r\n\r\n");
        WriteFileAtomic(dir.Path() + "IsEmail.jsf", "function IsEmail(f)\r\n{ return true; }\r\n");
        WriteFileAtomic(dir.Path() + "IsNumber.jsf", "function IsNumber(f)\n{ return true; }\n");
        form.JsDir = dir.Path() + "";
    }
    // A refusal fails the test with the generator's error text attached.
    std::vector<std::string> Generate(const std::vector<TFDControl>& controls) {
        std::vector<std::string> lines;
        std::string error;
        EXPECT_TRUE(GenerateFormHTML(form, controls, lines, error)) << error;
        return lines;
    }
    TTempDir dir;
    TFormSettings form;
};

}  // namespace

// TopOrder returns indices sorted by Top: tops 50, 10, 30 give 1, 2, 0. The cases pin down how
// equal tops come out, which is not list order: two equal give 1, 0 and three give 1, 2, 0.
TEST(FormOrder, ControlsAreOrderedByTopAndTiesComeOutOfListOrder) {
    struct Case {
        std::vector<int> tops;
        std::vector<size_t> order;
    } cases[] = {
        {{50, 10, 30}, {1, 2, 0}},
        {{7, 7}, {1, 0}},
        {{5, 5, 5}, {1, 2, 0}},  // A, B, C at one Top: B, C, A
        {{}, {}},
        {{3}, {0}},
    };
    for (const Case& c : cases) EXPECT_EQ(TopOrder(c.tops), c.order);
}

TEST_F(FormGen, EachKindWritesItsLines) {
    TFDControl check = Control(TFDKind::CheckBox, "check01");
    check.Caption = "Check Box";
    check.Checked = true;
    check.Value = "yes";
    TFDControl radio = Control(TFDKind::Radio, "radio01");
    radio.Caption = "Radio Button";
    radio.Size = 3;
    TFDControl text = Control(TFDKind::Text, "input01");
    text.MaxLength = 20;
    TFDControl password = Control(TFDKind::Password, "input02");
    TFDControl hidden = Control(TFDKind::Hidden, "H01");
    hidden.Value = "42";
    TFDControl image = Control(TFDKind::Image, "go");
    TFDControl submit = Control(TFDKind::Submit, "Submit");
    submit.Value = "Submit";
    TFDControl reset = Control(TFDKind::Reset);
    TFDControl area = Control(TFDKind::TextArea, "text01");
    area.Rows = 4;
    area.Cols = 30;
    area.Wrap = "virtual";
    area.Lines = {"first", "second"};
    TFDControl para = Control(TFDKind::Paragraph);
    para.Lines = {"Some words"};
    TFDControl select = Control(TFDKind::Select, "select01");
    select.Size = 2;
    select.Multiple = true;
    // The empty entry between One and Two writes no OPTION line.
    select.Lines = {"One", "", "Two"};

    // Attributes come only from fields that are set: the reset control with no name writes TYPE
    // alone, and TEXTAREA's ROWS and COLS are unquoted.
    struct Case {
        TFDControl control;
        std::vector<std::string> lines;
    } cases[] = {
        {check, {"<INPUT TYPE=\"checkbox\" NAME=\"check01\" VALUE=\"yes\" CHECKED>Check Box<P>"}},
        {radio, {"<INPUT TYPE=\"radio\" NAME=\"radio01\" SIZE=\"3\">Radio Button<P>"}},
        {text, {"<INPUT TYPE=\"text\" NAME=\"input01\" MAXLENGTH=\"20\"><P>"}},
        {password, {"<INPUT TYPE=\"password\" NAME=\"input02\"><P>"}},
        {hidden, {"<INPUT TYPE=\"hidden\" NAME=\"H01\" VALUE=\"42\"><P>"}},
        {image, {"<INPUT TYPE=\"Image\" NAME=\"go\">"}},
        {submit, {"<INPUT TYPE=\"submit\" NAME=\"Submit\" VALUE=\"Submit\">"}},
        {reset, {"<INPUT TYPE=\"reset\">"}},
        {area, {"<TEXTAREA NAME=\"text01\" WRAP=\"virtual\" ROWS=4 COLS=30>", "first", "second", "</TEXTAREA>"}},
        {para, {"<P>", "Some words", "</P>"}},
        {select, {"<SELECT NAME=\"select01\" SIZE=\"2\" MULTIPLE>", "  <OPTION> One", "  <OPTION> Two", "</SELECT>"}},
    };
    // Each case is wrapped in a form named Untitled, whose tag keeps a space before the bracket
    // when nothing else is set.
    form.Name = "Untitled";
    for (const Case& c : cases) {
        std::vector<std::string> expected{"<FORM Name=\"Untitled\" >"};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        expected.push_back("</FORM>");
        EXPECT_EQ(Generate({c.control}), expected);
    }
}

TEST_F(FormGen, TheFormLineAndDeletedControls) {
    TFDControl gone = Control(TFDKind::Text, "gone");
    // An invisible control writes nothing, and a form without a name gets ACTION, METHOD and
    // ENCTYPE with no Name attribute.
    gone.Visible = false;
    form.Action = "/cgi-bin/send";
    form.Method = "POST";
    form.EncType = "text/plain";
    EXPECT_EQ(Generate({gone}),
              (std::vector<std::string>{"<FORM ACTION=\"/cgi-bin/send\" METHOD=\"POST\" ENCTYPE=\"text/plain\">",
                                        "</FORM>"}));
    form = TFormSettings{};
    // Default settings and no controls give just the opening and closing tags.
    EXPECT_EQ(Generate({}), (std::vector<std::string>{"<FORM>", "</FORM>"}));
}

TEST_F(FormGen, VerificationOffWritesNoHandlersAndNoScript) {
    TFDControl mail = Control(TFDKind::Text, "mail");
    mail.VerifyFunction = "IsEmail";
    mail.Required = true;
    const std::vector<std::string> lines = Generate({mail});
    // Without form.Verify the control's function and Required flag are ignored: no handler, no
    // script, no submit check.
    EXPECT_EQ(Count(lines, "onBlur"), 0u);
    EXPECT_EQ(Count(lines, "SCRIPT"), 0u);
    EXPECT_EQ(Count(lines, "onSubmit"), 0u);
}

TEST_F(FormGen, VerificationBlocksTheSubmitAndTakesEachFunctionOnce) {
    form.Name = "Order";
    form.Verify = true;
    TFDControl mail = Control(TFDKind::Text, "mail");
    mail.VerifyFunction = "IsEmail";
    mail.Required = true;
    TFDControl mail2 = Control(TFDKind::Text, "mail2");
    mail2.VerifyFunction = "IsEmail";
    TFDControl note = Control(TFDKind::TextArea, "note");
    note.VerifyFunction = "IsNumber";
    note.Required = true;
    // mail2 uses IsEmail too but is not required, so it gets a handler but no required check, and
    // IsEmail's text is still written once.
    const std::vector<std::string> lines = Generate({mail, mail2, note});
    EXPECT_EQ(lines[0], "<FORM Name=\"Order\"  onSubmit=\"return Validate();\">");
    EXPECT_EQ(lines[1], "<INPUT TYPE=\"text\" onBlur=\"IsEmail(this);\" NAME=\"mail\"><P>");
    // The textarea's handler comes before NAME like the input's, and unset rows and columns are
    // written as 0.
    EXPECT_EQ(lines[3], "<TEXTAREA onBlur=\"IsNumber(this);\" NAME=\"note\" ROWS=0 COLS=0>");
    const auto at = std::find(lines.begin(), lines.end(), "</FORM>");
    ASSERT_NE(at, lines.end());
    // Everything after </FORM> is the script: Validate with the required checks in control order,
    // then the text of each function used, once each, with the file's line endings stripped.
    const std::vector<std::string> script(at + 1, lines.end());
    EXPECT_EQ(script, (std::vector<std::string>{
                          "<SCRIPT LANGUAGE=\"JavaScript\">", "<!--", "function Validate()", "{", "ErrMessage=\"\"",
                          "if (document.Order.mail.value == \"\")",
                          "ErrMessage = ErrMessage + \"mail\" + \" is a required field\\n\";",
                          "if (document.Order.note.value == \"\")",
                          "ErrMessage = ErrMessage + \"note\" + \" is a required field\\n\";",
                          "if (ErrMessage.length > 0)", "{", "alert(ErrMessage);", "return false;", "}",
                          "return true;", "}", "", "function IsEmail(f)", "{ return true; }",
                          "function IsNumber(f)", "{ return true; }", "//-->", "</SCRIPT>"}));

    // A form without a name is reached as the page's first form.
    form.Name.clear();
    // With no name the script reaches the form as forms[0].
    EXPECT_EQ(Count(Generate({mail}), "if (document.forms[0].mail.value == \"\")"), 1u);
}

TEST_F(FormGen, AFunctionOutsideTheListOrWithoutItsFileIsRefused) {
    form.Verify = true;
    TFDControl c = Control(TFDKind::Text, "x");
    std::vector<std::string> lines{"old"};
    std::string error;
    // A name not in the list is refused, whether a plain unknown name or one shaped like a
    // relative path; the error names it.
    for (const char* name : {"../../etc/passwd", "IsDate"}) {
        c.VerifyFunction = name;
        EXPECT_FALSE(GenerateFormHTML(form, {c}, lines, error)) << name;
        EXPECT_EQ(error, std::string("Unknown verification function: ") + name);
        // The output is cleared on failure, even though it held a line beforehand.
        EXPECT_TRUE(lines.empty());
    }
    // A listed name whose .jsf file is gone is refused too, and the error names the file.
    DeleteFile(dir.Path() + "IsNumber.jsf");
    c.VerifyFunction = "IsNumber";
    EXPECT_FALSE(GenerateFormHTML(form, {c}, lines, error));
    EXPECT_NE(error.find("IsNumber.jsf"), std::string::npos) << error;
}

TEST(FormScripts, TheShippedFunctionsAreListedAndPresent) {
    const std::string dir = SourceDir() + "/data/js/";
    const std::vector<std::string> names = ReadFunctionList(dir);
    // The shipped list is read in file order, and each name has a file defining a function of that
    // name taking field.
    EXPECT_EQ(names, (std::vector<std::string>{"CheckRequired", "CheckEmail", "CheckNumber", "CheckPercent"}));
    for (const std::string& n : names)
        EXPECT_NE(ReadFileBytes(dir + n + ".jsf").find("function " + n + "(field)"), std::string::npos) << n;
    // A folder that cannot be read gives an empty list rather than an error.
    EXPECT_TRUE(ReadFunctionList("/nonexistent/").empty());
}
