#pragma once
// The Materials page (colour and legend flag of every material), the
// Structure page (contour outlines, air and gas, mesh width) and the Fonts
// page (the base font of plots and 3D views).

#include <framework/preferences/proppnlbase.h>

#include "ui_fontsproppnlbase.h"
#include "ui_materialsproppnlbase.h"
#include "ui_structproppnlbase.h"

namespace Zp5d {

class MaterialsPropPnl : public PropPnlBase {
public:
    explicit MaterialsPropPnl(QWidget* parent);
    ~MaterialsPropPnl() override;

    void apply() override;
    void revert() override;
    void reload() override;

    Ui::MaterialsPropPnlBase& form() { return m_form; }

private:
    void readSettings();

    Ui::MaterialsPropPnlBase m_form;
};

class StructPropPnl : public PropPnlBase {
public:
    explicit StructPropPnl(QWidget* parent);
    ~StructPropPnl() override;

    void apply() override;
    void revert() override;
    void reload() override;

    Ui::StructPropPnlBase& form() { return m_form; }

private:
    void readSettings();

    Ui::StructPropPnlBase m_form;
};

class FontsPropPnl : public PropPnlBase {
public:
    explicit FontsPropPnl(QWidget* parent);
    ~FontsPropPnl() override;

    void apply() override;
    void revert() override;
    void reload() override;

    Ui::FontsPropPnlBase& form() { return m_form; }

private:
    void readSettings();
    void chooseFont();

    Ui::FontsPropPnlBase m_form;
};

} // namespace Zp5d
