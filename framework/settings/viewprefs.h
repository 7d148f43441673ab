/*
 * Declares preference sections as groups of typed items, each section deriving from TSection with
 * itself as the argument. An item is reached in two ways: by name through its accessor, which
 * returns a reference to the stored item and not a copy, or in turn through forEachItem(). A new
 * item therefore needs a field, an accessor, a line in forEachItem() and an init() call in the
 * source file. The accessors can be called before init(), but the keys and factory values are only
 * set there.
 */
#pragma once
// Preferences of the views: scaling axes (CModelView), the 3D probe and ruler
// colours (CProbe, CRuler) and the colours, switches, widths and base font
// of plots and 3D views (CProperties, the one section made on the heap).

#include <framework/settings/section.h>

namespace Zp5d {
namespace Settings {

// Passing the class itself to the base lets the base call pageName() and forEachItem() without
// virtual functions, so their names and signatures must stay the same in every section.
class CModelView : public TSection<CModelView> {
public:
    static CModelView& instance();
    static QString pageName();
    void init();

    TItem<bool>& scaleXEnabled() { return m_scaleXEnabled; }
    TItem<bool>& scaleYEnabled() { return m_scaleYEnabled; }
    TItem<bool>& scaleZEnabled() { return m_scaleZEnabled; }

    // The callable is named and used repeatedly, so it is called as an lvalue and not forwarded; a
    // functor that counts or collects keeps its state from one item to the next.
    template <class F>
    void forEachItem(F&& f)
    {
        f(m_scaleXEnabled);
        f(m_scaleYEnabled);
        f(m_scaleZEnabled);
    }

private:
    TItem<bool> m_scaleXEnabled;
    TItem<bool> m_scaleYEnabled;
    TItem<bool> m_scaleZEnabled;
};

// Its items are all colours, so a callable for forEachItem() that takes only TItem<QColor>& is
// enough here, unlike in CProperties.
class CProbe : public TSection<CProbe> {
public:
    static CProbe& instance();
    static QString pageName();
    void init();

    TItem<QColor>& color() { return m_color; }
    TItem<QColor>& xAxisColor() { return m_xAxisColor; }
    TItem<QColor>& yAxisColor() { return m_yAxisColor; }
    TItem<QColor>& zAxisColor() { return m_zAxisColor; }

    template <class F>
    void forEachItem(F&& f)
    {
        f(m_color);
        f(m_xAxisColor);
        f(m_yAxisColor);
        f(m_zAxisColor);
    }

private:
    TItem<QColor> m_color;
    TItem<QColor> m_xAxisColor;
    TItem<QColor> m_yAxisColor;
    TItem<QColor> m_zAxisColor;
};

// Unlike the other sections it is reached through a pointer, so code that may run before create()
// has to test instance() for null.
class CProperties : public TSection<CProperties> {
public:
    // The object createAll() made; null before that.
    static CProperties* instance();
    // Made once by createAll() and kept to the end of the process; a second
    // call keeps the object it made first.
    static CProperties* create();
    static QString pageName();
    void init();

    TItem<QColor>& backgroundColor() { return m_backgroundColor; }
    TItem<QColor>& cutlineColor() { return m_cutlineColor; }
    TItem<QColor>& depletionColor() { return m_depletionColor; }
    TItem<QColor>& edgeColor() { return m_edgeColor; }
    TItem<QColor>& electrodeColor() { return m_electrodeColor; }
    TItem<QColor>& foregroundColor() { return m_foregroundColor; }
    TItem<QColor>& gridColor() { return m_gridColor; }
    TItem<QColor>& junctionColor() { return m_junctionColor; }
    TItem<QColor>& meshColor() { return m_meshColor; }
    TItem<QColor>& contourColor() { return m_contourColor; }
    TItem<QColor>& rayColor() { return m_rayColor; }
    TItem<QColor>& vectorColor() { return m_vectorColor; }
    TItem<QColor>& zoomColor() { return m_zoomColor; }
    TItem<bool>& showAir() { return m_showAir; }
    TItem<bool>& showGas() { return m_showGas; }
    TItem<bool>& contourEnabled() { return m_contourEnabled; }
    TItem<int>& meshWidth() { return m_meshWidth; }
    TItem<int>& contourWidth() { return m_contourWidth; }
    // The font from which every text drawn into plots and 3D views is scaled.
    TItem<QFont>& font() { return m_font; }
    // A second name for the item font() returns: a change made through one is seen through the
    // other.
    TItem<QFont>& fontItem() { return m_font; }

    // The callable meets four item types here, for QColor, bool, int and QFont, so it must be
    // generic or overloaded. All 19 items are visited: 13 colours, 3 switches, 2 widths and the
    // font. One left out would compile without complaint and be missed by every walk over the
    // section.
    template <class F>
    void forEachItem(F&& f)
    {
        f(m_backgroundColor);
        f(m_cutlineColor);
        f(m_depletionColor);
        f(m_edgeColor);
        f(m_electrodeColor);
        f(m_foregroundColor);
        f(m_gridColor);
        f(m_junctionColor);
        f(m_meshColor);
        f(m_contourColor);
        f(m_rayColor);
        f(m_vectorColor);
        f(m_zoomColor);
        f(m_showAir);
        f(m_showGas);
        f(m_contourEnabled);
        f(m_meshWidth);
        f(m_contourWidth);
        f(m_font);
    }

private:
    // Private, so code outside the class cannot default-construct a second set of properties
    // beside the one create() made.
    CProperties() = default;

    TItem<QColor> m_backgroundColor;
    TItem<QColor> m_cutlineColor;
    TItem<QColor> m_depletionColor;
    TItem<QColor> m_edgeColor;
    TItem<QColor> m_electrodeColor;
    TItem<QColor> m_foregroundColor;
    TItem<QColor> m_gridColor;
    TItem<QColor> m_junctionColor;
    TItem<QColor> m_meshColor;
    TItem<QColor> m_contourColor;
    TItem<QColor> m_rayColor;
    TItem<QColor> m_vectorColor;
    TItem<QColor> m_zoomColor;
    TItem<bool> m_showAir;
    TItem<bool> m_showGas;
    TItem<bool> m_contourEnabled;
    TItem<int> m_meshWidth;
    TItem<int> m_contourWidth;
    TItem<QFont> m_font;
};

// The visiting order in forEachItem() follows the order of the fields, as in the other sections;
// keep the two in step when adding an item.
class CRuler : public TSection<CRuler> {
public:
    static CRuler& instance();
    static QString pageName();
    void init();

    TItem<QColor>& color() { return m_color; }
    TItem<QColor>& tickColor() { return m_tickColor; }

    template <class F>
    void forEachItem(F&& f)
    {
        f(m_color);
        f(m_tickColor);
    }

private:
    TItem<QColor> m_color;
    TItem<QColor> m_tickColor;
};

} // namespace Settings
} // namespace Zp5d
