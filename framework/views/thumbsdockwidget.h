#pragma once
// The "Thumbnails" dock of the Thumb Stack arrangement: one 128 by 128
// picture per view; choosing one makes its view current. Each view owns its
// own list item; the view manager draws the pictures.

#include "ui_thumbsdockwidget.h"

#include <QDockWidget>

namespace Zp5d {

class CViewManager;

class CThumbsDockWidget : public QDockWidget, public Ui::CThumbsDockWidget {
public:
    CThumbsDockWidget(QWidget* parent, CViewManager* manager);

    QListWidget* listWidget() const { return m_pListWidget; }

protected:
    // Closing the dock in the Thumb Stack arrangement switches to Stack.
    void closeEvent(QCloseEvent* event) override;

private:
    CViewManager* m_manager;
};

} // namespace Zp5d
