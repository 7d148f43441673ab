/*
 * Fills the About dialog in its constructor, then lets the user switch between a short form and
 * one with a component table. The constructor walks the registered version records and hands each
 * to addComponent, so the tree widget itself is the store of the component data. copyToClipboard
 * reads the rows back from that widget through componentText, so the copied text follows the sort
 * order on screen.
 */
#include <framework/dialogs/aboutdlg.h>

#include <framework/shell/appcontroller.h>
#include <version/dw_version.h>

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QPixmap>
#include <QStringList>
#include <QTreeWidgetItem>

namespace Zp5d {

namespace {

QString trAbout(const char* text) { return QCoreApplication::translate("AboutDlg", text); }

// The program has no published contact or web address, so the About box
// names none: it shows the version, the build and the licences of the
// libraries the program is built with instead.
const char kLibraries[] = QT_TRANSLATE_NOOP("AboutDlg",
                                            "Built with Qt %1 (running Qt %2) under the GNU LGPL version 3, "
                                            "omniORB under the GNU LGPL version 2.1 and zlib under the zlib "
                                            "licence. The pictures of the common commands are from the Oxygen "
                                            "icon theme, under the GNU LGPL version 3 (licences/ICONS.txt "
                                            "beside the program).");
const char kBuildNotice[] = QT_TRANSLATE_NOOP("AboutDlg", "Application built %1.");

} // namespace

AboutDlg::AboutDlg(QWidget* parent) : QDialog(parent, Qt::WindowFlags())
{
    setupUi(this);
    m_pGraphicLabel->setPixmap(QPixmap(QStringLiteral(":/images/generic_about_graphic")));
    m_pLogoLabel->setPixmap(QPixmap(QStringLiteral(":/images/korvane_logo")));
    m_pBigApplicationLabel->setText(QStringLiteral("<p align=\"center\">Zephrane</p>"));
    m_pDescriptionLabel->setText(QStringLiteral("<p align=\"center\">") + trAbout("Structure Visualization Tool") +
                                 QStringLiteral("</p>"));
    // The form's own label text has to hold the %1 marker that the version replaces.
    m_pVersionLabel->setText(m_pVersionLabel->text().arg(QString::fromLatin1(ApplicationVersionString())));

    m_pContactLabel->setWordWrap(true);
    // Escaping runs on the finished text, after both Qt versions are in, so nothing in it is read
    // as markup by the label.
    m_pContactLabel->setText(
        trAbout(kLibraries).arg(QLatin1String(QT_VERSION_STR), QString::fromLatin1(qVersion())).toHtmlEscaped());
    // No web address: the link row stays empty and hidden.
    m_pUrlLabel->clear();
    m_pUrlLabel->hide();
    label->hide();
    // Without an application record the notice falls back to __DATE__, the day this source file
    // was compiled.
    const DW_VersionRecord* application = DW_findApplicationRecord(nullptr);
    const QString built = application ? QString::fromUtf8(DW_versionRecordDate(application)).toHtmlEscaped()
                                      : QString::fromLatin1(__DATE__);
    m_pDateLabel->setText(trAbout(kBuildNotice).arg(built));

    // A null argument starts the walk over the records and a null result ends it.
    for (const DW_VersionRecord* record = DW_nextVersionRecord(nullptr); record;
         record = DW_nextVersionRecord(record)) {
        addComponent(QString::fromUtf8(DW_versionRecordName(record)),
                     QString::fromUtf8(DW_versionRecordVersion(record)),
                     QString::fromUtf8(DW_versionRecordDate(record)));
    }
    m_pDetailsTreeWidget->setRootIsDecorated(false);
    // Sorting goes on after the loop, so the rows are ordered by name once and not at each insert.
    m_pDetailsTreeWidget->setSortingEnabled(true);
    m_pDetailsTreeWidget->sortByColumn(0, Qt::AscendingOrder);

    // The table and its copy button are hidden before adjustSize, so the first size leaves them
    // out.
    m_pDetailsTreeWidget->hide();
    m_pCopyPushButton->hide();
    m_pDetailsTreeWidget->header()->setSectionResizeMode(QHeaderView::Interactive);
    adjustSize();

    connect(m_pOkPushButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pMoreDetailsPushButton, &QPushButton::clicked, this, &AboutDlg::toggleDetails);
    connect(m_pCopyPushButton, &QPushButton::clicked, this, &AboutDlg::copyToClipboard);
}

AboutDlg::~AboutDlg() = default;

void AboutDlg::addComponent(const QString& name, const QString& version, const QString& created)
{
    m_pDetailsTreeWidget->addTopLevelItem(new QTreeWidgetItem(QStringList{name, version, created}));
    m_pDetailsTreeWidget->header()->resizeSections(QHeaderView::ResizeToContents);
}

void AboutDlg::toggleDetails()
{
    // isHidden tells the table's own flag. isVisible would also be false while the dialog itself
    // is not shown, and a toggle at that time would go the wrong way.
    if (!m_pDetailsTreeWidget->isHidden()) {
        m_pMoreDetailsPushButton->setText(trAbout("&More Details"));
        m_pDetailsTreeWidget->hide();
        m_pCopyPushButton->hide();
    } else {
        m_pMoreDetailsPushButton->setText(trAbout("&Less Details"));
        m_pDetailsTreeWidget->show();
        m_pCopyPushButton->show();
    }
    // The layout learns of the shown or hidden table only from a posted
    // request; without this the old minimum size would keep the dialog wide.
    layout()->invalidate();
    layout()->activate();
    adjustSize();
}

QString AboutDlg::componentText() const
{
    QStringList lines;
    // Row numbers follow the current sort. The texts "A", "1.0" and "x" give the line "A 1.0 x";
    // the last line gets no line break, and an empty table gives an empty string.
    for (int row = 0; row < m_pDetailsTreeWidget->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = m_pDetailsTreeWidget->topLevelItem(row);
        lines << item->text(0) + QLatin1Char(' ') + item->text(1) + QLatin1Char(' ') + item->text(2);
    }
    return lines.join(QLatin1Char('\n'));
}

void AboutDlg::copyToClipboard() { QApplication::clipboard()->setText(componentText(), QClipboard::Clipboard); }

} // namespace Zp5d
