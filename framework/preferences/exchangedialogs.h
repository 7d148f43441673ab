#pragma once
// The two file dialogs of the preference exchange files (".spf"): the export
// dialog writes the ticked current preference values, the import dialog shows
// the preferences a highlighted file holds and hands the ticked ones to the
// preference sections. Both add a tick tree as a pane beside the file list.
// Used by the Manage Preferences panel; declared here for drivers and tests.

#include <QFileDialog>
#include <QList>
#include <QString>

#include <map>

class QPushButton;
class QSettings;
class QTreeWidget;
class QTreeWidgetItem;

namespace Zp5d {
namespace Exchange {

// Data roles of the tick trees (the key and value roles are the sections').
constexpr int kPresentRole = Qt::UserRole + 1;

class ExportPreferencesFileDlg : public QFileDialog {
public:
    ExportPreferencesFileDlg(QWidget* parent, const QString& caption, const QString& directory, const QString& filter);
    ~ExportPreferencesFileDlg() override;

    void accept() override;

    QTreeWidget* preferenceTree() const { return m_pPreferenceTree; }
    // True when the last accepted export replaced the file completely.
    bool written() const { return m_written; }

private:
    void setupDialog();
    bool writeFile(const QString& path);

    QTreeWidget* m_pPreferenceTree = nullptr;
    bool m_updatingChecks = false;
    bool m_written = false;
};

class ImportPreferencesFileDlg : public QFileDialog {
public:
    ImportPreferencesFileDlg(QWidget* parent, const QString& caption, const QString& directory, const QString& filter);
    ~ImportPreferencesFileDlg() override;

    void accept() override;
    // Whether accept handed at least one preference to the sections.
    bool imported() const { return m_imported; }

    QTreeWidget* preferenceTree() const { return m_pPreferenceTree; }
    QPushButton* importButton() const { return m_pImportButton; }
    // What highlighting a file does (also run by the dialog's own currentChanged).
    void showFile(const QString& path) { currentFileChanged(path); }

private:
    void setupDialog();
    void currentFileChanged(const QString& path);
    void setTreeEnabled(bool enabled);
    void fillTree(const QSettings& file, const QStringList& keys);
    void offerNewMaterials(const QSettings& file, const QStringList& unmatchedKeys);

    QPushButton* m_pImportButton = nullptr;
    QTreeWidget* m_pPreferenceTree = nullptr;
    bool m_updatingChecks = false;
    bool m_imported = false;
    std::map<QString, QTreeWidgetItem*> m_itemsByKey;
    QList<QTreeWidgetItem*> m_groupItems;
    // The file the tree shows; accept refills the tree when another was chosen.
    QString m_treeFile;
};

} // namespace Exchange
} // namespace Zp5d
