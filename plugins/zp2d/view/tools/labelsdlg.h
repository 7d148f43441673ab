#pragma once
// The labels tool (kind 1 of the tool manager): lists, creates, deletes and
// edits the annotation labels of the attached view's plot; a drag places the
// current label (text at the press, leader end at the release). Create,
// Delete, Apply and OK commit the changed list as one undo step; hiding any
// other way puts back the list of the last commit.

#include <zp2d/qtzpktf/displayrecords.h>
#include <zp2d/view/toolbase.h>

#include <QDialog>

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace Zp2d {

class CView;
class Plot;

// Two label lists are equal when every field of every label is.
bool sameLabels(const std::vector<ZPLabel>& a, const std::vector<ZPLabel>& b);
// Replaces the plot's labels by `after` as one undo step of its view's
// journal holding the lists before and after (when the journal records).
void setAllLabels(Plot& plot, const std::vector<ZPLabel>& before, const std::vector<ZPLabel>& after);

class LabelsDlg : public ToolBase, public QDialog {
public:
    explicit LabelsDlg(QWidget* parent);

    void mousePress(QMouseEvent* event, CView* view) override;
    void mouseMove(QMouseEvent* event) override;
    void mouseRelease(QMouseEvent* event) override;
    void setView(CView* view) override;

    bool selectLabel(CView* view, int n);
    void apply();
    void applyAndClose();
    void createLabel();
    void deleteLabel();
    void onRowChanged(int row);
    void chooseColour();

    int currentLabel() const { return m_taken.current; }
    CView* view() const { return m_view; }
    QColor swatchColour() const;

    QListWidget* mpLabelsList;
    QLineEdit* mpLabel;
    QCheckBox* mpArrow;
    QComboBox* mpSize;
    QComboBox* mpDirection;
    QComboBox* mpLine;
    QLabel* mpColor;
    QPushButton* mpButton;
    QPushButton* mpCreate;
    QPushButton* mpDelete;
    QPushButton* mpOk;
    QPushButton* mpCancel;
    QPushButton* mpApply;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    ZPLabel dialogValues(const QColor& colour);
    void commitChanges();
    void revertToSnapshot();
    void setSwatch(const QColor& colour);

    // What the tool took from its view and plot; a detach drops it whole.
    struct Taken {
        Plot* plot = nullptr;
        std::unique_ptr<DragBox> drag;
        int current = -1;
        // The plot's labels at the last commit, put back by a hide.
        std::vector<ZPLabel> saved;
    };
    Taken m_taken;
    AttachedView m_view{this, m_taken};
};

// Installs the labels dialog as the tool manager's maker of kind 1.
void installLabelsTool();

} // namespace Zp2d
