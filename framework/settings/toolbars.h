#pragma once
// Contents and look of the five main-window toolbars. A toolbar list holds
// action object names in display order; an empty text is a separator. A
// member section of CMainWindow.

#include <framework/settings/section.h>

namespace Zp5d {
namespace Settings {

class CToolbars : public TSection<CToolbars> {
public:
    static QString pageName();
    void init();

    TItem<QStringList>& drawingMode() { return m_drawingMode; }
    TItem<QStringList>& file() { return m_file; }
    TItem<QStringList>& show() { return m_show; }
    TItem<QStringList>& tools() { return m_tools; }
    TItem<QStringList>& view() { return m_view; }
    TItem<bool>& drawingModeShown() { return m_drawingModeShown; }
    TItem<bool>& fileShown() { return m_fileShown; }
    TItem<bool>& showShown() { return m_showShown; }
    TItem<bool>& toolsShown() { return m_toolsShown; }
    TItem<bool>& viewShown() { return m_viewShown; }
    // 24-pixel icons; false: 16 pixels.
    TItem<bool>& largeIcons() { return m_largeIcons; }
    // Text under the icon; false: icon only.
    TItem<bool>& textLabels() { return m_textLabels; }
    // Tool tips of the buttons shown.
    TItem<bool>& displayHints() { return m_displayHints; }

    template <class F>
    void forEachItem(F&& f)
    {
        f(m_drawingMode);
        f(m_file);
        f(m_show);
        f(m_tools);
        f(m_view);
        f(m_drawingModeShown);
        f(m_fileShown);
        f(m_showShown);
        f(m_toolsShown);
        f(m_viewShown);
        f(m_largeIcons);
        f(m_textLabels);
        f(m_displayHints);
    }

private:
    TItem<QStringList> m_drawingMode;
    TItem<QStringList> m_file;
    TItem<QStringList> m_show;
    TItem<QStringList> m_tools;
    TItem<QStringList> m_view;
    TItem<bool> m_drawingModeShown;
    TItem<bool> m_fileShown;
    TItem<bool> m_showShown;
    TItem<bool> m_toolsShown;
    TItem<bool> m_viewShown;
    TItem<bool> m_largeIcons;
    TItem<bool> m_textLabels;
    TItem<bool> m_displayHints;
};

} // namespace Settings
} // namespace Zp5d
