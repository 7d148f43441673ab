#pragma once
// The General, Legends and Tools pages: working directory and doping plot
// options, legend placing and look, and the 2D tools.

#include <framework/preferences/proppnlbase.h>

#include "ui_generalproppnlbase.h"
#include "ui_legendpnlbase.h"
#include "ui_toolpanelbase.h"

namespace Zp5d {

class GeneralPropPnl : public PropPnlBase {
public:
    explicit GeneralPropPnl(QWidget* parent);
    ~GeneralPropPnl() override;

    void apply() override;
    void revert() override;
    void reload() override;

    Ui::GeneralPropPnlBase& form() { return m_form; }

    // The line edits' number syntax, read in the C locale: an optional sign,
    // digits with a point, an optional exponent; anything else is 0.
    static double numberFromText(const QString& text);

private:
    void readSettings();
    // The clip value can be edited only with "Clip To:" chosen.
    void minimumDopingActivated(int index);

    Ui::GeneralPropPnlBase m_form;
};

class LegendPnl : public PropPnlBase {
public:
    explicit LegendPnl(QWidget* parent);
    ~LegendPnl() override;

    void apply() override;
    void revert() override;
    void reload() override;

    Ui::LegendPnlBase& form() { return m_form; }

private:
    void readSettings();

    Ui::LegendPnlBase m_form;
};

class ToolsPropPnl : public PropPnlBase {
public:
    explicit ToolsPropPnl(QWidget* parent);
    ~ToolsPropPnl() override;

    void apply() override;
    void revert() override;
    void reload() override;

    Ui::ToolPanelBase& form() { return m_form; }

private:
    void readSettings();

    Ui::ToolPanelBase m_form;
};

} // namespace Zp5d
