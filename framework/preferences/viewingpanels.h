#pragma once
// The Axis, Camera and Lights pages: the preferences of 3D views (axes,
// projection, coordinate-system convention, model scaling, the two lights).

#include <framework/preferences/proppnlbase.h>

#include "ui_axisproppnlbase.h"
#include "ui_cameraproppnlbase.h"
#include "ui_lightsproppnlbase.h"

#include <QPalette>

namespace Zp5d {

class AxisPropPnl : public PropPnlBase {
public:
    explicit AxisPropPnl(QWidget* parent);
    ~AxisPropPnl() override;

    void apply() override;
    void revert() override;
    void reload() override;

    Ui::AxisPropPnlBase& form() { return m_form; }

private:
    void readSettings();

    Ui::AxisPropPnlBase m_form;
};

class CameraPropPnl : public PropPnlBase {
public:
    explicit CameraPropPnl(QWidget* parent);
    ~CameraPropPnl() override;

    void apply() override;
    void revert() override;
    void reload() override;

    Ui::CameraPropPnlBase& form() { return m_form; }

private:
    void readSettings();
    // The convention can be chosen only for a user-defined selection.
    void selectionActivated();

    Ui::CameraPropPnlBase m_form;
};

class LightsPropPnl : public PropPnlBase {
public:
    explicit LightsPropPnl(QWidget* parent);
    ~LightsPropPnl() override;

    void apply() override;
    void revert() override;
    void reload() override;

    Ui::LightsPropPnlBase& form() { return m_form; }
    // The pending colours, as the swatches show them.
    QColor pendingColor(int light) const;

private:
    void readSettings();
    void chooseColor(QPalette& palette, QWidget* swatch);

    // Each holds its light's pending colour in QPalette::Window.
    QPalette m_palette1;
    QPalette m_palette2;
    Ui::LightsPropPnlBase m_form;
};

} // namespace Zp5d
