#pragma once
// Saving and restoring an object's Qt properties as text through three storage events.
// TPropInfoList lists an object's stored properties (names compare without regard to ASCII
// case); TPropsStorage turns each one into one string value and back:
//   bool and enumerations   the element's name ("True"); loading matches it ignoring case and
//                           leaves the property alone when nothing matches
//   integers                decimal (a text that is no number loads as 0)
//   floating point          general format, 7 or 15 significant digits, always with "."
//   characters, strings     the text
//   flags (sets)            "[" names joined by "," "]"; loading takes every name among blanks,
//                           commas and brackets and replaces the whole set
//   string lists            their own section: "Count", then "Item0".. (a stored Count of 0
//                           leaves the list as it is)
//   object references       the object's name, "(null)" for none; loading finds the name
//                           among the owner's children, or "<form>.<name>" among the windows
//   variants                the variant as text, loaded as a string
// Anything else is neither stored nor loaded. A value that does not convert leaves its
// property unchanged and the following properties still load.

#include <QMetaProperty>
#include <QObject>
#include <functional>
#include <string>
#include <vector>

#include "platform/Classes.h"

namespace KitProps {
// "<comp>.<prop>"; empty when either part is.
std::string StoredPropKey(const std::string& compName, const std::string& propName);
// Splits at the first "." and trims both parts; false unless both are non-empty.
bool ParseStoredPropKey(const std::string& line, std::string& compName, std::string& propName);
}  // namespace KitProps

class TPropInfoList {
public:
    explicit TPropInfoList(const QObject* obj);
    int Count() const { return static_cast<int>(FProps.size()); }
    const QMetaProperty& operator[](int i) const { return FProps[static_cast<size_t>(i)]; }
    // The property of that name (ASCII case ignored), or nullptr.
    const QMetaProperty* Find(const std::string& name) const;

private:
    std::vector<QMetaProperty> FProps;
};

class TPropsStorage {
public:
    TPropsStorage() = default;
    virtual ~TPropsStorage() = default;

    QObject* AObject = nullptr;
    QObject* AOwner = nullptr;  // resolves object references by name
    std::string Prefix;
    std::string Section;

    std::function<std::string(const std::string& Section, const std::string& Ident, const std::string& Default)>
        OnReadString;
    std::function<void(const std::string& Section, const std::string& Ident, const std::string& Value)> OnWriteString;
    std::function<void(const std::string& Section)> OnEraseSection;

    void StoreObjectProps(QObject* obj, const std::string& prefix, const std::string& section);
    void LoadObjectProps(QObject* obj, const std::string& prefix, const std::string& section);
    // Lines "<component>.<property>" whose objects are the components; each value goes under
    // "<component>_<property>" in Section. The lines are first brought up to date: unparsable
    // lines and lines without an object are dropped, component parts renamed to the objects'
    // current names.
    void StoreProperties(TStringList& propList);
    void LoadProperties(TStringList& propList);

    // One property of AObject.
    void StoreAnyProperty(const QMetaProperty& prop);
    void LoadAnyProperty(const QMetaProperty& prop);

protected:
    virtual std::string ReadString(const std::string& section, const std::string& ident, const std::string& def);
    virtual void WriteString(const std::string& section, const std::string& ident, const std::string& value);
    virtual void EraseSection(const std::string& section);
    virtual std::string GetItemName(const std::string& name) const { return Prefix + name; }

private:
    std::string ValueText(const QMetaProperty& prop) const;
    void SetFromText(const QMetaProperty& prop, const std::string& text);
    void StoreStringList(const QMetaProperty& prop);
    void LoadStringList(const QMetaProperty& prop);
    QObject* FindReference(const std::string& text) const;
    void UpdateList(TStringList& propList);
    void ForEachLine(TStringList& propList, bool store);
};
