#pragma once
// Plot arithmetic dialogs of the 2D view: Zp2d::TransformXygDlg combines one
// curve of each selected xy graph, Zp2d::Transform2DDlg the contour
// quantities of the selected 2D mesh plots; each shows its result as a new
// plot in a new 2D view. One table row per selected view, an operator
// between consecutive rows; OK always ends the dialog (Accepted after
// success, Rejected after a reported failure).

#include <zp2d/view/viewwindows.h>

#include <QDialog>
#include <QString>

#include <vector>

class QHBoxLayout;
class QPushButton;
class QTableWidget;
class QVBoxLayout;

namespace Zp5d {
class CView;
}

namespace Zp2d {

class CView;
class Plot;

// The table and the buttons both dialogs share.
class TransformDlgBase : public QDialog, public ViewDialog {
public:
    void refresh() override { fill(); }
    virtual void fill() = 0;
    virtual void apply() = 0;

    QVBoxLayout* verticalLayout;
    QTableWidget* mpTable;
    QHBoxLayout* buttonRow;
    QPushButton* mpCancel;
    QPushButton* mpOk;

protected:
    // formName: the object name and the form's translation context;
    // tableContext: the context of the header labels and messages.
    TransformDlgBase(QWidget* parent, CView* view, const char* formName, const char* title, const char* rowLayoutName,
                     int width, int height, const char* tableContext);

    std::vector<Zp5d::CView*> selectedViews() const;
    // Rows: column 0 the file of the plot's first level; column 2 the
    // operator combo box, an empty item on the last row.
    void startTable(int rows);
    void setPlotItem(int row, const Plot* plot);
    void setOperatorCell(int row, int rows);
    // The operator codes of rows 0 to n - 2 (an unset combo adds nothing).
    std::vector<int> operators() const;
    QString text(const char* source) const;
    // A custom error with the dialog's error title, then Rejected.
    void fail(const char* title, const char* message);
    // Shows the plot in a new 2D view; the selection read before stays
    // selected, its first view current, the new view unselected. False when
    // no view could be made (the plot is deleted then).
    CView* showInNewView(Plot* plot, const std::vector<Zp5d::CView*>& selection);

    CView* m_view;

private:
    const char* m_context;
};

class TransformXygDlg : public TransformDlgBase {
public:
    TransformXygDlg(QWidget* parent, CView* view);
    void fill() override;
    void apply() override;
};

class Transform2DDlg : public TransformDlgBase {
public:
    Transform2DDlg(QWidget* parent, CView* view);
    void fill() override;
    void apply() override;
};

// Installs the makers of both dialogs for the 2D view's Edit commands.
void installTransformDialogs();

} // namespace Zp2d
