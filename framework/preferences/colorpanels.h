/*
 * The four panels have one shape: the constructor loads the settings into the form, apply writes
 * the form back, and revert and reload both load the settings again, dropping choices that were
 * not applied.
 */
#pragma once
// The Colors page of drawing colours and the three Sequence pages (colours,
// line styles, marks) that plots hand out in turn to the entries of a sequence.

#include <framework/preferences/proppnlbase.h>

#include "ui_colorsproppnlbase.h"
#include "ui_seqcolpanelbase.h"
#include "ui_seqlinespanelbase.h"
#include "ui_seqmarkspanelbase.h"

namespace Zp5d {

class ColorsPropPnl : public PropPnlBase {
public:
    explicit ColorsPropPnl(QWidget* parent);
    ~ColorsPropPnl() override;

    void apply() override;
    void revert() override;
    void reload() override;

    // Hands out the live widgets, not a copy; a change made through it is pending until apply,
    // just like one made by the user.
    Ui::ColorsPropPnlBase& form() { return m_form; }

private:
    // Overwrites the widgets with the stored values and leaves the settings untouched.
    void readSettings();

    Ui::ColorsPropPnlBase m_form;
};

class SeqColPnl : public PropPnlBase {
public:
    explicit SeqColPnl(QWidget* parent);
    ~SeqColPnl() override;

    void apply() override;
    void revert() override;
    void reload() override;

    Ui::SeqColPanelBase& form() { return m_form; }

private:
    void readSettings();

    Ui::SeqColPanelBase m_form;
};

class SeqLinesPnl : public PropPnlBase {
public:
    explicit SeqLinesPnl(QWidget* parent);
    ~SeqLinesPnl() override;

    void apply() override;
    void revert() override;
    void reload() override;

    Ui::SeqLinesPanelBase& form() { return m_form; }

private:
    void readSettings();

    Ui::SeqLinesPanelBase m_form;
};

// Unlike the other sequence panels it also edits two values shared by the marks, size and width.
class SeqMarksPnl : public PropPnlBase {
public:
    explicit SeqMarksPnl(QWidget* parent);
    ~SeqMarksPnl() override;

    void apply() override;
    void revert() override;
    void reload() override;

    Ui::SeqMarksPanelBase& form() { return m_form; }

private:
    void readSettings();

    Ui::SeqMarksPanelBase m_form;
};

} // namespace Zp5d
