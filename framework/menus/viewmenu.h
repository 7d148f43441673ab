#pragma once
// The View menu (ids 55 to 81): zoom, normalisation, annotation and level
// names, the viewing direction, the drawing mode, what the structure is
// coloured by, the shown quantity (a combo box that only the Show toolbar
// shows), isosurfaces, rays, vectors, the display dialog and the page steps.
// Restyling actions go to every selected view at once, dialogs to the current
// view, the page steps to the view manager.

#include <framework/menus/menupattern.h>

#include <QStringList>

class QActionGroup;
class QComboBox;
class QWidgetAction;

namespace Zp5d {

// The quantities of the selected views merged for the combo box, and the
// position of the current one (-1 none).
struct QuantityChoice {
    QStringList names;
    int index = -1;
};

// The entry that stands first when the views show different quantities; it
// is never sent to a view.
QString mixedQuantityEntry();

// Merges the views' quantity lists in their order (each name once, compared
// case-sensitively), sorted in natural order when sort is set; the mixed
// entry leads, and is current, when the views' current names differ. A view
// whose current position lies outside its list counts as having none.
QuantityChoice collectQuantities(const std::vector<CView*>& views, bool sort);

class CViewMenu : public CActionMenu {
public:
    explicit CViewMenu(QMenuBar* menuBar);
    ~CViewMenu() override;

    void connectActions() override;
    void updateActions() override;

    // The Quantity action's combo box.
    QComboBox* quantityBox() const;
    // Sends the name (67) to every selected view; nothing for the mixed entry.
    void applyQuantity(const QString& text);
    // The choice of the current selection, by the Sort Quantity preference.
    QuantityChoice collectQuantities() const;

private:
    void buildShowFrom();
    void addGroup(QActionGroup* group, const ActionSpec* first, const ActionSpec* last);

    QMenu* m_showFrom = nullptr;
    QActionGroup* m_drawingMode = nullptr;
    QActionGroup* m_show = nullptr;
    QWidgetAction* m_quantity = nullptr;
};

} // namespace Zp5d
