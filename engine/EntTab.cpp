/*
 * Converts between character codes and their entity texts through a fixed table, and keeps 26
 * quick-key texts, one for each letter A to Z, which are loaded from and saved to the registry
 * section "QuickKeys". Lookups in both directions scan the table in order, and EntityCodeOf also
 * reads numeric references itself. The quick-key texts stay empty until LoadQuickKeys fills them,
 * and QuickKeyText reads whatever is in memory at the time.
 */
#include "EntTab.h"

#include <cstdint>

#include "Setup.h"
#include "platform/Registry.h"

// Lookups go through the table in order, so the first of any entries sharing a code or a text is
// the one found.
const std::array<TEntity, 101> EntityTable = {{
    {60, "&lt;"},     {62, "&gt;"},     {38, "&amp;"},    {34, "&quot;"},   {32, "&nbsp;"},
    {45, "&shy;"},    {224, "&agrave;"}, {225, "&aacute;"}, {226, "&acirc;"}, {227, "&atilde;"},
    {228, "&auml;"},  {229, "&aring;"}, {230, "&aelig;"}, {231, "&ccedil;"}, {232, "&egrave;"},
    {233, "&eacute;"}, {234, "&ecirc;"}, {235, "&euml;"}, {236, "&igrave;"}, {237, "&iacute;"},
    {238, "&icirc;"}, {239, "&iuml;"},  {240, "&eth;"},   {241, "&ntilde;"}, {242, "&ograve;"},
    {243, "&oacute;"}, {244, "&ocirc;"}, {245, "&otilde;"}, {246, "&ouml;"}, {248, "&oslash;"},
    {249, "&ugrave;"}, {250, "&uacute;"}, {251, "&ucirc;"}, {252, "&uuml;"}, {253, "&yacute;"},
    {254, "&thorn;"}, {255, "&yuml;"},  {192, "&Agrave;"}, {193, "&Aacute;"}, {194, "&Acirc;"},
    {195, "&Atilde;"}, {196, "&Auml;"}, {197, "&Aring;"}, {198, "&AElig;"}, {199, "&Ccedil;"},
    {200, "&Egrave;"}, {201, "&Eacute;"}, {202, "&Ecirc;"}, {203, "&Euml;"}, {204, "&Igrave;"},
    {205, "&Iacute;"}, {206, "&Icirc;"}, {207, "&Iuml;"}, {208, "&ETH;"},  {209, "&Ntilde;"},
    {210, "&Ograve;"}, {211, "&Oacute;"}, {212, "&Ocirc;"}, {213, "&Otilde;"}, {214, "&Ouml;"},
    {216, "&Oslash;"}, {217, "&Ugrave;"}, {218, "&Uacute;"}, {219, "&Ucirc;"}, {220, "&Uuml;"},
    {221, "&Yacute;"}, {222, "&THORN;"}, {223, "&szlig;"}, {247, "&#247;"},  {160, "&#160;"},
    {161, "&#161;"},  {162, "&#162;"},  {163, "&#163;"},  {164, "&#164;"},  {165, "&#165;"},
    {166, "&#166;"},  {167, "&#167;"},  {168, "&#168;"},  {169, "&copy;"},  {170, "&#170;"},
    {171, "&#171;"},  {172, "&#172;"},  {173, "&#173;"},  {174, "&reg;"},   {175, "&#175;"},
    {176, "&#176;"},  {177, "&#177;"},  {178, "&#178;"},  {179, "&#179;"},  {180, "&#180;"},
    {181, "&#181;"},  {182, "&#182;"},  {183, "&#183;"},  {184, "&#184;"},  {185, "&#185;"},
    {186, "&#186;"},  {187, "&#187;"},  {188, "&#188;"},  {189, "&#189;"},  {190, "&#190;"},
    {191, "&#191;"},
}};

std::array<TQuickKey, 26> QuickKeys = [] {
    std::array<TQuickKey, 26> keys{};
    // Only the letters are set here; every Text starts empty.
    for (int i = 0; i < 26; ++i) keys[static_cast<size_t>(i)].Letter = static_cast<char>('A' + i);
    return keys;
}();

std::string EntityNameOf(unsigned char Code) {
    for (const TEntity& e : EntityTable)
        if (e.Code == Code) return e.Text;
    return std::string();
}

int EntityCodeOf(const std::string& S) {
    // A numeric reference needs at least "&#" and ";"; "&#;" has no digits and gives 0.
    if (S.size() >= 3 && S.compare(0, 2, "&#") == 0 && S.back() == ';') {
        const std::string digits = S.substr(2, S.size() - 3);
        if (digits.empty()) return 0;
        int64_t n = 0;
        for (char c : digits) {
            // Only decimal digits count, so a hexadecimal form such as "&#x3C;" gives 0, as does
            // any name not in the table; 0 is the not-found result, and "&#0;" cannot be told
            // apart from it.
            if (c < '0' || c > '9') return 0;
            n = n * 10 + (c - '0');
            // Checked after every digit, so n never exceeds INT32_MAX before the next
            // multiplication and the int64_t cannot overflow; "&#247;" gives 247.
            if (n > INT32_MAX) return 0;
        }
        return static_cast<int>(n);
    }
    for (const TEntity& e : EntityTable)
        if (S == e.Text) return e.Code;
    return 0;
}

std::string QuickKeyText(char Letter) {
    // Lower-case letters map to the same slot as upper-case ones, and anything outside A to Z
    // gives "".
    if (Letter >= 'a' && Letter <= 'z') Letter = static_cast<char>(Letter - 'a' + 'A');
    if (Letter < 'A' || Letter > 'Z') return std::string();
    return QuickKeys[static_cast<size_t>(Letter - 'A')].Text;
}

void LoadQuickKeys() {
    TRegIniFile ini(Setup::GetRegistryKeyPath(), KEY_READ);
    // Reads each letter's value under "QuickKeys", with the letter alone as the value name, and
    // uses "" when the value is absent.
    for (TQuickKey& k : QuickKeys) k.Text = ini.ReadString("QuickKeys", std::string(1, k.Letter), "");
}

void SaveQuickKeys() {
    TRegIniFile ini(Setup::GetRegistryKeyPath());
    // All 26 are written, empty ones included, so every letter gets a value in the section.
    for (const TQuickKey& k : QuickKeys) ini.WriteString("QuickKeys", std::string(1, k.Letter), k.Text);
}
