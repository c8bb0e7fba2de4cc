/*
 * Converts an object's Qt properties to text and back, and passes the text to storage handlers.
 * KindOf sorts each property into a kind. ValueText and SetFromText convert one value per kind,
 * and StoreAnyProperty and LoadAnyProperty wrap them with the storage reads and writes. These
 * helpers take no object or section arguments; they read the shared fields AObject, Prefix,
 * Section and AOwner, so StoreObjectProps, LoadObjectProps and ForEachLine set those fields before
 * converting. String lists skip the single-value path and use a section of their own.
 */
#include "KitProps.h"

#include <QApplication>
#include <QMetaEnum>
#include <QStringList>
#include <QWidget>
#include <cmath>
#include <cstdlib>
#include <map>

#include "platform/SysUtils.h"
#include "platform/Win1252.h"

namespace KitProps {

std::string StoredPropKey(const std::string& compName, const std::string& propName) {
    if (compName.empty() || propName.empty()) return {};
    return compName + "." + propName;
}

// Only the first dot splits, so "Btn.Font.Size" gives the component "Btn" and the property
// "Font.Size".
bool ParseStoredPropKey(const std::string& line, std::string& compName, std::string& propName) {
    size_t dot = line.find('.');
    if (dot == std::string::npos) return false;
    compName = Trim(std::string_view(line).substr(0, dot));
    propName = Trim(std::string_view(line).substr(dot + 1));
    return !compName.empty() && !propName.empty();
}

}  // namespace KitProps

namespace {

enum class TKind { None, Bool, Int, Int64, Char, Enum, Set, Float, String, StringList, Reference, Variant };

// Flags are tested before enumerations so that a flag property is always handled as a set.
// Unsigned and 8- or 16-bit integers share Int, and long types use Int64. Any other type counts
// only as a pointer to a QObject. None means the property is neither stored nor loaded.
TKind KindOf(const QMetaProperty& p) {
    if (p.isFlagType()) return TKind::Set;
    if (p.isEnumType()) return TKind::Enum;
    switch (p.metaType().id()) {
    case QMetaType::Bool: return TKind::Bool;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar: return TKind::Int;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong: return TKind::Int64;
    case QMetaType::Char:
    case QMetaType::QChar: return TKind::Char;
    case QMetaType::Float:
    case QMetaType::Double: return TKind::Float;
    case QMetaType::QString:
    case QMetaType::QByteArray: return TKind::String;
    case QMetaType::QStringList: return TKind::StringList;
    case QMetaType::QVariant: return TKind::Variant;
    default: break;
    }
    if (p.metaType().flags() & QMetaType::PointerToQObject) return TKind::Reference;
    return TKind::None;
}

// For characters and strings an empty text is a real value, so these kinds are stored and loaded
// even when empty.
bool IsStringKind(TKind k) { return k == TKind::String || k == TKind::Char; }

std::string ObjectName(const QObject* o) { return o ? FromQString(o->objectName()) : std::string(); }

std::string FloatText(double v, bool single) {
    std::string s = Fmt(single ? "%.7G" : "%.15G", v);
    // Exponents as "1E20", "1E-5": no plus sign, no leading zeros.
    size_t e = s.find('E');
    // Example: "1E+20" becomes "1E20" and "1E-05" becomes "1E-5"; the loop always keeps at least
    // one exponent digit.
    if (e != std::string::npos) {
        std::string mant = s.substr(0, e), exp = s.substr(e + 1);
        bool neg = !exp.empty() && exp[0] == '-';
        if (!exp.empty() && (exp[0] == '+' || exp[0] == '-')) exp.erase(0, 1);
        while (exp.size() > 1 && exp[0] == '0') exp.erase(0, 1);
        s = mant + "E" + (neg ? "-" : "") + exp;
    }
    return s;
}

// Succeeds only when strtod consumes the whole text and the result is finite. "1.5x", "inf", "nan"
// and values that overflow to infinity are therefore rejected.
bool ParseFloat(const std::string& text, double& out) {
    if (text.empty()) return false;
    const char* begin = text.c_str();
    char* end = nullptr;
    out = std::strtod(begin, &end);
    return end && *end == 0 && std::isfinite(out);
}

}  // namespace

// A null object gives an empty list. Inherited properties are included; unreadable ones and those
// of kind None are left out.
TPropInfoList::TPropInfoList(const QObject* obj) {
    if (!obj) return;
    const QMetaObject* mo = obj->metaObject();
    for (int i = 0; i < mo->propertyCount(); ++i) {
        QMetaProperty p = mo->property(i);
        if (p.isReadable() && KindOf(p) != TKind::None) FProps.push_back(p);
    }
}

const QMetaProperty* TPropInfoList::Find(const std::string& name) const {
    for (const QMetaProperty& p : FProps)
        if (SameText(p.name(), name)) return &p;
    return nullptr;
}

// Without an OnReadString handler the result is an empty string, not def.
std::string TPropsStorage::ReadString(const std::string& section, const std::string& ident, const std::string& def) {
    return OnReadString ? OnReadString(section, ident, def) : std::string();
}

void TPropsStorage::WriteString(const std::string& section, const std::string& ident, const std::string& value) {
    if (OnWriteString) OnWriteString(section, ident, value);
}

void TPropsStorage::EraseSection(const std::string& section) {
    if (OnEraseSection) OnEraseSection(section);
}

std::string TPropsStorage::ValueText(const QMetaProperty& prop) const {
    QVariant v = prop.read(AObject);
    switch (KindOf(prop)) {
    case TKind::Bool: return v.toBool() ? "True" : "False";
    case TKind::Int: return IntToStr(v.toLongLong());
    case TKind::Int64: return IntToStr(v.toLongLong());
    case TKind::Char: {
        std::string s = prop.metaType().id() == QMetaType::Char ? std::string(1, v.value<char>())
                                                                 : FromQString(QString(v.toChar()));
        return s;
    }
    case TKind::Enum: {
        const char* key = prop.enumerator().valueToKey(v.toInt());
        return key ? key : "";
    }
    case TKind::Set: {
        QMetaEnum e = prop.enumerator();
        int bits = v.toInt();
        std::string s = "[";
        bool first = true;
        // A key is listed only when all of its bits are set, and a zero-valued key never is. With
        // keys A=1, B=2, AB=3 and the value 3, the text is "[A,B,AB]".
        for (int i = 0; i < e.keyCount(); ++i) {
            int k = e.value(i);
            if (k == 0 || (bits & k) != k) continue;
            if (!first) s += ",";
            s += e.key(i);
            first = false;
        }
        return s + "]";
    }
    case TKind::Float: return FloatText(v.toDouble(), prop.metaType().id() == QMetaType::Float);
    case TKind::String:
        return prop.metaType().id() == QMetaType::QByteArray ? v.toByteArray().toStdString() : FromQString(v.toString());
    case TKind::Variant: return FromQString(v.value<QVariant>().toString());
    case TKind::Reference: {
        auto* o = v.value<QObject*>();
        if (!o) return "(null)";
        // An object owned by anything other than AOwner is qualified with its owner's name. An
        // unnamed owner uses its class name without a leading "T". Objects owned by AOwner, or
        // with no parent, get their bare name.
        QObject* owner = o->parent();
        if (owner && owner != AOwner) {
            std::string ownerName = ObjectName(owner);
            if (ownerName.empty()) {
                ownerName = owner->metaObject()->className();
                if (!ownerName.empty() && ownerName[0] == 'T') ownerName.erase(0, 1);
            }
            return ownerName + "." + ObjectName(o);
        }
        return ObjectName(o);
    }
    default: return {};
    }
}

// A bare name is searched among all descendants of AOwner. A qualified name selects the first
// top-level widget whose name matches, ignoring case, and searches only inside that widget.
QObject* TPropsStorage::FindReference(const std::string& text) const {
    size_t dot = text.find('.');
    if (dot == std::string::npos) {
        if (!AOwner) return nullptr;
        return AOwner->findChild<QObject*>(ToQString(text));
    }
    std::string formName = text.substr(0, dot), name = text.substr(dot + 1);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (SameText(FromQString(w->objectName()), formName)) return w->findChild<QObject*>(ToQString(name));
    return nullptr;
}

// The new value is built in v and written only at the end, so every early return leaves the
// property unchanged.
void TPropsStorage::SetFromText(const QMetaProperty& prop, const std::string& text) {
    QVariant v;
    switch (KindOf(prop)) {
    case TKind::Bool:
        if (SameText(text, "True"))
            v = true;
        else if (SameText(text, "False"))
            v = false;
        else
            return;
        break;
    case TKind::Int: v = StrToIntDef(text, 0); break;
    case TKind::Int64: v = static_cast<qlonglong>(StrToInt64Def(text, 0)); break;
    case TKind::Char:
        if (text.empty()) return;
        v = prop.metaType().id() == QMetaType::Char ? QVariant::fromValue(text[0]) : QVariant(ToQString(text.substr(0, 1))[0]);
        break;
    case TKind::Enum: {
        QMetaEnum e = prop.enumerator();
        int i = 0;
        while (i < e.keyCount() && !SameText(e.key(i), text)) ++i;
        if (i == e.keyCount()) return;
        v = e.value(i);
        break;
    }
    case TKind::Set: {
        QMetaEnum e = prop.enumerator();
        int bits = 0;
        std::string word;
        // Each finished word is OR-ed in for every key it matches, ignoring case; unknown words
        // are ignored. A text with no known names, even an empty one, clears the whole set.
        auto take = [&] {
            for (int i = 0; i < e.keyCount() && !word.empty(); ++i)
                if (SameText(e.key(i), word)) bits |= e.value(i);
            word.clear();
        };
        for (char c : text) {
            if (c == ' ' || c == ',' || c == '[' || c == ']' || c == '\t')
                take();
            else
                word += c;
        }
        take();
        v = bits;
        break;
    }
    case TKind::Float: {
        double d;
        if (!ParseFloat(text, d)) return;
        v = d;
        break;
    }
    case TKind::String:
        v = prop.metaType().id() == QMetaType::QByteArray ? QVariant(QByteArray::fromStdString(text))
                                                          : QVariant(ToQString(text));
        break;
    case TKind::Variant: v = QVariant::fromValue(QVariant(ToQString(text))); break;
    case TKind::Reference: {
        // A name that cannot be resolved gives a null object, just as "(null)" does. If the
        // variant does not convert to the property's pointer type, the property is left unchanged.
        QObject* o = SameText(text, "(null)") ? nullptr : FindReference(text);
        v = QVariant::fromValue(o);
        if (!v.convert(prop.metaType())) return;
        break;
    }
    default: return;
    }
    prop.write(AObject, v);
}

// The section is erased first so that items left from a longer earlier list do not remain. An
// empty list leaves the section erased and writes no Count.
void TPropsStorage::StoreStringList(const QMetaProperty& prop) {
    QStringList list = prop.read(AObject).toStringList();
    std::string section = Section + "." + GetItemName(prop.name());
    EraseSection(section);
    if (list.isEmpty()) return;
    WriteString(section, "Count", IntToStr(list.size()));
    for (int i = 0; i < list.size(); ++i) WriteString(section, Fmt("Item%d", i), FromQString(list[i]));
}

// Items missing from the storage load as empty strings. For a Count of 3, the keys read are Item0,
// Item1 and Item2.
void TPropsStorage::LoadStringList(const QMetaProperty& prop) {
    std::string section = Section + "." + GetItemName(prop.name());
    int count = StrToIntDef(ReadString(section, "Count", "0"), 0);
    if (count <= 0) return;
    QStringList list;
    for (int i = 0; i < count; ++i) list << ToQString(ReadString(section, Fmt("Item%d", i), ""));
    prop.write(AObject, list);
}

// Non-string kinds with no text, such as an enumeration value without a key, are skipped. The text
// is trimmed, so strings lose their leading and trailing blanks.
void TPropsStorage::StoreAnyProperty(const QMetaProperty& prop) {
    TKind kind = KindOf(prop);
    if (kind == TKind::StringList) return StoreStringList(prop);
    std::string text = ValueText(prop);
    if (text.empty() && !IsStringKind(kind)) return;
    WriteString(Section, GetItemName(prop.name()), Trim(text));
}

// The current value's text is the default, so a missing key reloads the current value. If that
// text is empty for a kind other than strings, characters and references, the storage is not read
// and SetFromText receives an empty text.
void TPropsStorage::LoadAnyProperty(const QMetaProperty& prop) {
    if (!prop.isWritable()) return;
    TKind kind = KindOf(prop);
    try {
        if (kind == TKind::StringList) return LoadStringList(prop);
        std::string def = ValueText(prop);
        std::string text;
        if (!def.empty() || IsStringKind(kind) || kind == TKind::Reference)
            text = Trim(ReadString(Section, GetItemName(prop.name()), def));
        SetFromText(prop, text);
    } catch (const std::exception&) {
        // The property keeps its value.
    }
}

void TPropsStorage::StoreObjectProps(QObject* obj, const std::string& prefix, const std::string& section) {
    AObject = obj;
    Prefix = prefix;
    Section = section;
    TPropInfoList props(obj);
    for (int i = 0; i < props.Count(); ++i) StoreAnyProperty(props[i]);
}

void TPropsStorage::LoadObjectProps(QObject* obj, const std::string& prefix, const std::string& section) {
    AObject = obj;
    Prefix = prefix;
    Section = section;
    TPropInfoList props(obj);
    for (int i = 0; i < props.Count(); ++i) LoadAnyProperty(props[i]);
}

// Walks backwards so that deleting a line does not shift lines still to be visited. Example:
// "Btn1.Caption" whose object is now named "OkBtn" becomes "OkBtn.Caption". A line whose object
// has an empty name is removed.
void TPropsStorage::UpdateList(TStringList& propList) {
    for (int i = propList.Count() - 1; i >= 0; --i) {
        std::string comp, prop;
        QObject* obj = propList.GetObject(i);
        if (!obj || !KitProps::ParseStoredPropKey(propList[i], comp, prop)) {
            propList.Delete(i);
            continue;
        }
        std::string line = KitProps::StoredPropKey(ObjectName(obj), prop);
        if (line.empty())
            propList.Delete(i);
        else if (line != propList[i])
            propList.Put(i, line);
    }
}

// After UpdateList every line parses and has an object. Each object's property list is built once
// and kept in the map. A property name the object lacks is skipped, and Section stays as the
// caller set it.
void TPropsStorage::ForEachLine(TStringList& propList, bool store) {
    UpdateList(propList);
    std::map<QObject*, TPropInfoList> lists;
    for (int i = 0; i < propList.Count(); ++i) {
        std::string comp, name;
        KitProps::ParseStoredPropKey(propList[i], comp, name);
        QObject* obj = propList.GetObject(i);
        auto it = lists.try_emplace(obj, obj).first;
        AObject = obj;
        Prefix = comp + "_";
        if (const QMetaProperty* prop = it->second.Find(name)) {
            if (store)
                StoreAnyProperty(*prop);
            else
                LoadAnyProperty(*prop);
        }
    }
    // AOwner is cleared afterwards, so it must be set again before the next call that resolves
    // references by name.
    AOwner = nullptr;
}

void TPropsStorage::StoreProperties(TStringList& propList) { ForEachLine(propList, true); }
void TPropsStorage::LoadProperties(TStringList& propList) { ForEachLine(propList, false); }
