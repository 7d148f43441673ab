#pragma once
// The modal dialog that renders views into images of a chosen pixel size and
// writes them to image files (one per view, or one composite of all views)
// or puts a composite of the selected views on the clipboard. The size and
// the export mode last for the run; the format and the export folder are
// preferences.

#include <framework/dialogs/persistentgeometry.h>
#include "ui_exportimagedlg.h"

#include <QDialog>
#include <QImage>
#include <QStringList>

#include <vector>

class QAbstractButton;

namespace Zp5d {

class CView;
class CViewManager;

class CExportImageDlg : public QDialog, public Ui::ExportImageDlg, public TPersistentGeometry<CExportImageDlg> {
public:
    // Export modes, the items of the Export box.
    enum ExportMode : int { SelectedPlots = 0, AllPlotsDiscrete = 1, AllPlotsComposite = 2 };

    explicit CExportImageDlg(QWidget* parent);
    ~CExportImageDlg() override;

    // The offered format names, upper case ("BMP", "JPG", "PNG" ...).
    const QStringList& formatNames() const { return m_formats; }

    // What the run keeps between dialogs: the size (-1 before the first OK),
    // the export mode and the chooser's filter text.
    static int keptWidth();
    static int keptHeight();
    static int keptExportMode();
    static const QString& keptFilter();
    // Back to the start of a run (tests).
    static void resetRunState();

private:
    void onButtonClicked(QAbstractButton* button);
    void browse();
    void updateFileSuffix();
    void onExportModeChanged(int index);
    void onFileToggled(bool checked);
    // False when the name cannot number several files (nothing written).
    bool exportDiscrete(const QString& fileName, const std::vector<CView*>& views);
    void exportComposite(const QString& fileName, const std::vector<CView*>& views);
    void saveImage(const QString& fileName, const QImage& image);
    std::vector<CView*> exportedViews(int mode) const;

    QStringList m_formats;
    CViewManager* m_manager;
};

// The name with the format's suffix: appended when the name has none,
// replacing a different one; a name ending in "." gets the format appended.
QString fixFileSuffix(const QString& fileName, const QString& formatName);
// The chooser's filter of a format name ("Portable Network Graphics (*.png)").
QString imageFormatFilter(const QString& formatName);

} // namespace Zp5d
