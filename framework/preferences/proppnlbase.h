#pragma once
// The base of every page of the preferences dialog. The three operations are
// the whole protocol between the dialog and a panel: apply writes the widgets
// into the preference sections and notifies each section that changed, revert
// and reload copy the sections' current values back into the widgets.

#include <QWidget>

namespace Zp5d {

class PropPnlBase : public QWidget {
public:
    explicit PropPnlBase(QWidget* parent);
    ~PropPnlBase() override;

    virtual void apply() = 0;
    // Drops the user's unapplied edits (Cancel and every other rejection).
    virtual void revert() = 0;
    // Re-reads after the values changed behind the panel's back (import, factory reset).
    virtual void reload() = 0;
};

} // namespace Zp5d
