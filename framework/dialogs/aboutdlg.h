#pragma once
// The modal About box: the product's picture, name, description and version,
// a contact block, a web link and two notices, and on request the table of
// every component version the program registered, which copies to the
// clipboard as plain text.

#include <framework/dialogs/persistentgeometry.h>
#include "ui_aboutdlg.h"

#include <QDialog>

namespace Zp5d {

class AboutDlg : public QDialog, public Ui::AboutDlg, public TPersistentGeometry<AboutDlg> {
public:
    explicit AboutDlg(QWidget* parent);
    ~AboutDlg() override;

    // One row of the component table.
    void addComponent(const QString& name, const QString& version, const QString& created);
    // More Details / Less Details.
    void toggleDetails();
    // The rows in the order shown, "name version created" per line.
    void copyToClipboard();
    // What copyToClipboard puts on the clipboard.
    QString componentText() const;
};

} // namespace Zp5d
