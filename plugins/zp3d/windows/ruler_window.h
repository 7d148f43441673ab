#pragma once
// The "Ruler" tool window of the 3D views: the rulers of the current view's
// scene, the view's current ruler (ends, differences, every quantity at both
// ends, length), the two rules the next ruler drag follows, and Delete of the
// selected rulers as one undo step. It keeps no state of its own: the list
// mirrors the scene's ruler container and the shown ruler is the view's.

#include <zp3d/scene/scene_overlays.h>
#include <zp3d/view/view_services.h>

#include <framework/dialogs/persistentgeometry.h>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace Zp3d {

class CObjectRuler;
class CRulerObject;

// The list items carry their ruler under this role.
constexpr int kRulerItemRole = Qt::UserRole + 1;
// Significant digits of every number the window shows.
constexpr int kRulerDigits = 12;

class RulerUtilWin : public CToolWindow, public Zp5d::TPersistentGeometry<RulerUtilWin> {
public:
    explicit RulerUtilWin(QWidget* parent);
    ~RulerUtilWin() override;

    // Refills the list from the view's rulers (null: the current 3D view) and
    // shows the first selected one; a temporary ruler it replaces is deleted.
    void SetView(View* view, int moveKind = 0) override;
    void Fill(View*) override {}
    bool snap() const override { return false; }
    bool snapToVertex() const override;
    bool anchorRuler() const override;

    // Makes the ruler the view's current one and shows it.
    void SetCurrentRuler(View* view, CObject* ruler);
    // The ruler's ends, differences, quantities and length; empty for none.
    void ShowRuler(CRulerObject* ruler);

    void OnSelectionChanged();
    void OnDelete();

    QLabel* m_pRulerNameLabel;
    QTableWidget* m_pTableWidget;
    QLineEdit* m_pLengthLineEdit;
    QLabel* m_pUnitsLabel;
    QCheckBox* m_pAnchorCheckBox;
    QCheckBox* m_pSnapCheckBox;
    QListWidget* m_pListWidget;
    QPushButton* m_pDeletePushButton;
    QPushButton* m_pClosePushButton;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildForm();
    void refreshOthers(View* view);
};

// Provides the ruler window's maker under its kind and routes the view's
// ruler drags to CreateRulerFromDrag and the window.
void installRulerWindow();

} // namespace Zp3d

Q_DECLARE_METATYPE(Zp3d::CObjectRuler*)
