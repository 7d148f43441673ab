// The About box: it opens collapsed, More Details shows the table of
// registered components and grows the dialog, Less Details shrinks it back;
// the copy follows the order the table shows, with a blank kept for an empty
// version; Enter closes it; the next one opens where the last one was left.
//
// With ZP_TEST_OUT set, the copied component table is written to
// versions.txt there.
#include <framework/dialogs/aboutdlg.h>

#include <version/dw_version.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <QLabel>

#include <gtest/gtest.h>

#include <cstdlib>

namespace Zp5d {
namespace {

TEST(AboutDlg, TextsAndCollapsedStart)
{
    AboutDlg dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), "About");
    EXPECT_EQ(dialog.m_pBigApplicationLabel->text(), "<p align=\"center\">Zephrane</p>");
    EXPECT_EQ(dialog.m_pDescriptionLabel->text(), "<p align=\"center\">Structure Visualization Tool</p>");
    EXPECT_EQ(dialog.m_pVersionLabel->text(), "<p align=\"center\">Version 5.0.22.R</p>");
    EXPECT_FALSE(dialog.m_pGraphicLabel->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_FALSE(dialog.m_pLogoLabel->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_TRUE(dialog.m_pUrlLabel->openExternalLinks());
    // No made-up contact or address: the libraries' licences instead, and
    // the web row hidden while the program has no address to show.
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        EXPECT_FALSE(label->text().contains(QLatin1String("example"))) << label->objectName().toStdString();
        EXPECT_FALSE(label->text().contains(QLatin1Char('@'))) << label->objectName().toStdString();
    }
    EXPECT_TRUE(dialog.m_pContactLabel->text().contains(QLatin1String(qVersion())));
    EXPECT_TRUE(dialog.m_pContactLabel->text().contains(QLatin1String("LGPL")));
    EXPECT_TRUE(dialog.m_pUrlLabel->isHidden());
    EXPECT_TRUE(dialog.label->isHidden());
    EXPECT_TRUE(dialog.m_pDetailsTreeWidget->isHidden());
    EXPECT_TRUE(dialog.m_pCopyPushButton->isHidden());
    EXPECT_EQ(dialog.m_pMoreDetailsPushButton->text(), "&More Details");
    EXPECT_TRUE(dialog.m_pOkPushButton->isDefault());
    EXPECT_EQ(dialog.m_pDetailsTreeWidget->headerItem()->text(0), "Component Name");
    EXPECT_EQ(dialog.m_pDetailsTreeWidget->headerItem()->text(2), "Created");
    // Every registered component has its row.
    int registered = 0;
    for (const DW_VersionRecord* r = DW_nextVersionRecord(nullptr); r; r = DW_nextVersionRecord(r))
        ++registered;
    EXPECT_GT(registered, 0);
    EXPECT_EQ(dialog.m_pDetailsTreeWidget->topLevelItemCount(), registered);
}

TEST(AboutDlg, DetailsGrowAndShrinkTheDialog)
{
    AboutDlg dialog(nullptr);
    dialog.show();
    QApplication::processEvents();
    const QSize collapsed = dialog.size();
    dialog.m_pMoreDetailsPushButton->click();
    QApplication::processEvents();
    EXPECT_FALSE(dialog.m_pDetailsTreeWidget->isHidden());
    EXPECT_FALSE(dialog.m_pCopyPushButton->isHidden());
    EXPECT_EQ(dialog.m_pMoreDetailsPushButton->text(), "&Less Details");
    EXPECT_GT(dialog.height(), collapsed.height());
    dialog.m_pMoreDetailsPushButton->click();
    QApplication::processEvents();
    EXPECT_TRUE(dialog.m_pDetailsTreeWidget->isHidden());
    EXPECT_EQ(dialog.m_pMoreDetailsPushButton->text(), "&More Details");
    EXPECT_NEAR(dialog.height(), collapsed.height(), 4);
    EXPECT_NEAR(dialog.width(), collapsed.width(), 4);
}

TEST(AboutDlg, CopyFollowsTheShownOrder)
{
    AboutDlg dialog(nullptr);
    dialog.m_pDetailsTreeWidget->clear();
    dialog.addComponent("b", "", "d2");
    dialog.addComponent("a", "1.0", "d1");
    dialog.addComponent("c", "3.0", "d3");
    dialog.m_pMoreDetailsPushButton->click();
    dialog.show();
    QApplication::processEvents();
    dialog.m_pCopyPushButton->click();
    EXPECT_EQ(QApplication::clipboard()->text(), "a 1.0 d1\nb  d2\nc 3.0 d3");

    // A click on the Version header sorts by it.
    QHeaderView* header = dialog.m_pDetailsTreeWidget->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(1) + header->sectionSize(1) / 2, header->height() / 2));
    dialog.m_pCopyPushButton->click();
    EXPECT_EQ(QApplication::clipboard()->text(), "b  d2\na 1.0 d1\nc 3.0 d3");

    dialog.m_pDetailsTreeWidget->clear();
    dialog.copyToClipboard();
    EXPECT_EQ(QApplication::clipboard()->text(), "");
}

TEST(AboutDlg, RegistryTableOnTheClipboard)
{
    AboutDlg dialog(nullptr);
    dialog.copyToClipboard();
    const QString text = QApplication::clipboard()->text();
    const QStringList lines = text.split('\n');
    EXPECT_EQ(lines.size(), dialog.m_pDetailsTreeWidget->topLevelItemCount());
    EXPECT_FALSE(text.endsWith('\n'));
    QStringList sorted = lines;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(lines, sorted);
    if (const char* out = std::getenv("ZP_TEST_OUT"); out && *out) {
        QFile file(QString::fromLocal8Bit(out) + "/versions.txt");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }
}

TEST(AboutDlg, EnterClosesAndTheNextOpensWhereItWasLeft)
{
    QRect left;
    {
        AboutDlg dialog(nullptr);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QApplication::processEvents();
        dialog.move(dialog.pos() + QPoint(37, 21));
        QApplication::processEvents();
        left = dialog.geometry();
        QTest::keyClick(&dialog, Qt::Key_Return);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_FALSE(dialog.isVisible());
    }
    AboutDlg next(nullptr);
    QApplication::processEvents();
    EXPECT_EQ(next.geometry(), left);
}

} // namespace
} // namespace Zp5d
