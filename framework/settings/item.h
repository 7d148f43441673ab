#pragma once
// One preference: a typed value with its settings key, its path in the
// preferences tree, a factory default and the value in force.

#include <QColor>
#include <QCoreApplication>
#include <QFont>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTreeWidgetItem>
#include <QVariant>

#include <map>
#include <type_traits>

namespace Zp5d {
namespace Settings {

// Data roles of the preferences tree: item nodes carry their key and their
// current value; section nodes and the top node carry neither.
constexpr int kKeyRole = Qt::UserRole + 101;
constexpr int kValueRole = Qt::UserRole + 102;

using ImportMap = std::map<QString, QVariant>;

// Page names, display names and "All" are translated in this context.
inline QString trPreferences(const char* text)
{
    return QCoreApplication::translate("Preferences", text);
}

// "/page/name", both parts translated.
inline QString itemPath(const char* page, const char* name)
{
    return QStringLiteral("/%1/%2").arg(trPreferences(page), trPreferences(name));
}

// How a value type travels through a variant. Enumerations go as int; every
// other type as its own variant type. A conversion that fails gives the
// type's empty value, never the factory default.
template <class T, class Enable = void>
struct TItemTraits {
    static int variantType() { return qMetaTypeId<T>(); }
    static QVariant toVariant(const T& value) { return QVariant::fromValue(value); }
    static T fromVariant(const QVariant& variant)
    {
        if (variant.userType() == qMetaTypeId<T>())
            return variant.value<T>();
        QVariant converted(variant);
        if (converted.isValid() && converted.convert(qMetaTypeId<T>()))
            return converted.value<T>();
        return T();
    }
};

template <class T>
struct TItemTraits<T, typename std::enable_if<std::is_enum<T>::value>::type> {
    static int variantType() { return QMetaType::Int; }
    static QVariant toVariant(const T& value) { return QVariant(static_cast<int>(value)); }
    static T fromVariant(const QVariant& variant)
    {
        return static_cast<T>(TItemTraits<int>::fromVariant(variant));
    }
};

template <class T>
class TItem {
public:
    using Traits = TItemTraits<T>;

    // Sets key, path and factory default; the current value becomes the default.
    void init(const QString& key, const QString& path, const T& factoryDefault)
    {
        m_key = key;
        m_path = path;
        m_default = factoryDefault;
        m_value = factoryDefault;
    }

    const QString& key() const { return m_key; }
    const QString& path() const { return m_path; }
    const T& factoryDefault() const { return m_default; }
    T& value() { return m_value; }
    const T& value() const { return m_value; }

    // True when v differed (by !=, so a NaN on either side always differs)
    // and was stored. Never notifies: the caller notifies the section once.
    bool setValue(const T& v)
    {
        if (!(m_value != v))
            return false;
        m_value = v;
        return true;
    }

    void reset() { m_value = m_default; }

    // A missing key leaves the value as it is.
    void load(QSettings& settings)
    {
        if (settings.contains(m_key))
            m_value = Traits::fromVariant(settings.value(m_key));
    }

    // Always written, also when equal to the default.
    void save(QSettings& settings) const { settings.setValue(m_key, Traits::toVariant(m_value)); }

    // Takes the entry whose key equals the item's key exactly, erases it and
    // reports whether the value changed.
    bool import(ImportMap& values)
    {
        auto it = values.find(m_key);
        if (it == values.end())
            return false;
        const T imported = Traits::fromVariant(it->second);
        values.erase(it);
        return setValue(imported);
    }

    QTreeWidgetItem* tree(QTreeWidgetItem* parent) const
    {
        auto* node = new QTreeWidgetItem(parent, QStringList(m_path));
        node->setCheckState(0, Qt::Checked);
        node->setData(0, kKeyRole, m_key);
        node->setData(0, kValueRole, Traits::toVariant(m_value));
        return node;
    }

private:
    QString m_key;
    QString m_path;
    T m_default = T();
    T m_value = T();
};

// A checked node labelled with a section's page name.
inline QTreeWidgetItem* sectionNode(QTreeWidgetItem* parent, const QString& pageName)
{
    auto* node = new QTreeWidgetItem(parent, QStringList(pageName));
    node->setCheckState(0, Qt::Checked);
    return node;
}

} // namespace Settings
} // namespace Zp5d
