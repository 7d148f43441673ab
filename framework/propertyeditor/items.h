#pragma once
// The rows of a property tree. A tree is built once, completely, under the
// model's root and destroyed as a whole with it; every edit of a value row
// reaches its owner through the row's preview and commit callbacks.

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

namespace Zp5d {
namespace PropertyEditor {

// The item kinds as the model and the delegate see them.
enum ItemKind {
    RootKind = 0,
    GroupKind = 1,
    StringKind = 2,
    FixedStringKind = 3,
    ButtonKind = 4,
    BoolKind = 5,
    ComboKind = 6,
    IntSpinBoxKind = 7,
    DoubleKind = 8,
    ColorKind = 9
};

class CTreeItem {
public:
    // A non-null parent takes the item as its last child and owns it.
    explicit CTreeItem(CTreeItem* parent);
    virtual ~CTreeItem();
    CTreeItem(const CTreeItem&) = delete;
    CTreeItem& operator=(const CTreeItem&) = delete;

    virtual QVariant data(int column) const = 0;
    // A value coming from an open editor: stored, then shown by the owner.
    virtual bool preview(int column, const QVariant& value) = 0;
    // A committed value: stored, then made permanent by the owner.
    virtual bool commit(int column, const QVariant& value) = 0;
    virtual int kind() const = 0;

    CTreeItem* parent() const { return m_parent; }
    int childCount() const { return static_cast<int>(m_children.size()); }
    // Null when row is out of range.
    CTreeItem* child(int row) const;
    // The position among the parent's children; 0 without a parent.
    int row() const;

private:
    std::vector<CTreeItem*> m_children;
    CTreeItem* m_parent;
};

class CRootItem : public CTreeItem {
public:
    CRootItem();
    QVariant data(int column) const override;
    bool preview(int column, const QVariant& value) override;
    bool commit(int column, const QVariant& value) override;
    int kind() const override { return RootKind; }
};

class CGroupItem : public CTreeItem {
public:
    CGroupItem(CTreeItem* parent, const QString& name);
    QVariant data(int column) const override;
    bool preview(int column, const QVariant& value) override;
    bool commit(int column, const QVariant& value) override;
    int kind() const override { return GroupKind; }

    const QString& name() const { return m_name; }

private:
    QString m_name;
};

// The value rows share their shape: a name, a value and two callbacks that
// receive the stored value. Derived rows only say how a variant becomes a
// value and how the value is shown.
template <typename T>
class CValueItem : public CTreeItem {
public:
    using Callback = std::function<void(const T&)>;

    CValueItem(CTreeItem* parent, const QString& name, const T& value)
        : CTreeItem(parent), m_name(name), m_value(value)
    {
    }

    QVariant data(int column) const override
    {
        if (column == 0)
            return m_name;
        if (column == 1)
            return show(m_value);
        return QVariant();
    }
    bool preview(int column, const QVariant& value) override { return store(column, value, m_preview); }
    bool commit(int column, const QVariant& value) override { return store(column, value, m_commit); }

    void setPreviewCallback(Callback callback) { m_preview = std::move(callback); }
    void setCommitCallback(Callback callback) { m_commit = std::move(callback); }

    const QString& name() const { return m_name; }
    const T& value() const { return m_value; }

protected:
    // False when the variant holds no acceptable value; nothing is stored then.
    virtual bool convert(const QVariant& in, T& out) const = 0;
    virtual QVariant show(const T& value) const { return QVariant::fromValue(value); }

private:
    bool store(int column, const QVariant& value, const Callback& callback)
    {
        if (column != 1)
            return false;
        T converted{};
        if (!convert(value, converted))
            return false;
        m_value = converted;
        if (callback)
            callback(m_value);
        return true;
    }

    QString m_name;
    T m_value;
    Callback m_preview;
    Callback m_commit;
};

class CStringItem : public CValueItem<QString> {
public:
    CStringItem(CTreeItem* parent, const QString& name, const QString& value);
    int kind() const override { return StringKind; }

protected:
    bool convert(const QVariant& in, QString& out) const override;
};

class CFixedStringItem : public CTreeItem {
public:
    CFixedStringItem(CTreeItem* parent, const QString& name, const QString& value);
    QVariant data(int column) const override;
    bool preview(int column, const QVariant& value) override;
    bool commit(int column, const QVariant& value) override;
    int kind() const override { return FixedStringKind; }

    const QString& name() const { return m_name; }
    const QString& value() const { return m_value; }

private:
    QString m_name;
    QString m_value;
};

class CButtonItem : public CTreeItem {
public:
    using Callback = std::function<void()>;

    CButtonItem(CTreeItem* parent, const QString& name, const QString& caption);
    QVariant data(int column) const override;
    // A click of the cell's button: runs the action.
    bool preview(int column, const QVariant& value) override;
    bool commit(int column, const QVariant& value) override;
    int kind() const override { return ButtonKind; }

    void setActionCallback(Callback callback) { m_action = std::move(callback); }
    const QString& name() const { return m_name; }
    const QString& caption() const { return m_caption; }

private:
    QString m_name;
    QString m_caption;
    Callback m_action;
};

class CBoolItem : public CValueItem<bool> {
public:
    CBoolItem(CTreeItem* parent, const QString& name, bool value);
    int kind() const override { return BoolKind; }

protected:
    bool convert(const QVariant& in, bool& out) const override;
};

class CComboItem : public CValueItem<int> {
public:
    // The owner keeps index within the list; an edit outside it is refused.
    CComboItem(CTreeItem* parent, const QString& name, const QStringList& texts, int index);
    int kind() const override { return ComboKind; }

    const QStringList& texts() const { return m_texts; }
    // The text at the current index; empty when the index is outside the list.
    QString currentText() const;

protected:
    bool convert(const QVariant& in, int& out) const override;

private:
    QStringList m_texts;
};

class CIntSpinBoxItem : public CValueItem<int> {
public:
    // The owner keeps value within [minimum, maximum]; an edit outside it is refused.
    CIntSpinBoxItem(CTreeItem* parent, const QString& name, int minimum, int maximum, int value);
    int kind() const override { return IntSpinBoxKind; }

    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }

protected:
    bool convert(const QVariant& in, int& out) const override;

private:
    int m_minimum;
    int m_maximum;
};

class CDoubleItem : public CValueItem<double> {
public:
    CDoubleItem(CTreeItem* parent, const QString& name, double value);
    int kind() const override { return DoubleKind; }

    // %g with 6 significant digits, independent of the locale.
    static QString format(double value);

protected:
    bool convert(const QVariant& in, double& out) const override;
    QVariant show(const double& value) const override;
};

class CColorItem : public CValueItem<QColor> {
public:
    CColorItem(CTreeItem* parent, const QString& name, const QColor& color);
    int kind() const override { return ColorKind; }

protected:
    // A colour travels as its name (#rrggbb); a text that names no colour is refused.
    bool convert(const QVariant& in, QColor& out) const override;
};

} // namespace PropertyEditor
} // namespace Zp5d
