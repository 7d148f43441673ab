#pragma once
// The 1D/2D Draw and 1D/2D Plot pages: how 2D plots are drawn (C1D2DDraw) and
// how they behave (C1D2DPlot).

#include <framework/preferences/proppnlbase.h>

#include "ui_twoddrawingpnlbase.h"
#include "ui_twodplotpnlbase.h"

namespace Zp5d {

class TwodDrawingPnl : public PropPnlBase {
public:
    explicit TwodDrawingPnl(QWidget* parent);
    ~TwodDrawingPnl() override;

    void apply() override;
    void revert() override;
    void reload() override;

    Ui::TwodDrawingPnlBase& form() { return m_form; }

private:
    void readSettings();

    Ui::TwodDrawingPnlBase m_form;
};

class TwodPlotPnl : public PropPnlBase {
public:
    explicit TwodPlotPnl(QWidget* parent);
    ~TwodPlotPnl() override;

    void apply() override;
    void revert() override;
    void reload() override;

    Ui::TwodPlotPnlBase& form() { return m_form; }

private:
    void readSettings();

    Ui::TwodPlotPnlBase m_form;
};

} // namespace Zp5d
