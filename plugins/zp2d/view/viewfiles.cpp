// Set files and file information of the 2D view.

#include <zp2d/view/fileinfo2d.h>
#include <zp2d/view/setfile2d.h>
#include <zp2d/view/view2d.h>

#include <framework/errors/errors.h>
#include <framework/journal/journal.h>
#include <framework/errors/reporter.h>

#include <QCoreApplication>
#include <QFileInfo>

namespace Zp2d {

namespace {

const char kXmlSuffix[] = "setx";

// Without the set-file layer installed the formats cannot be handled; the
// user is told so instead of seeing a silent no-op.
QKor::Error::Status notAvailable(const QString& fileName)
{
    return Zp5d::Errors::cannotReadSetFile(fileName,
                                           QCoreApplication::translate("Zephrane", "2D set files are not available"));
}

SetFileContext makeContext(View& view)
{
    SetFileContext context;
    context.application = view.application();
    return context;
}

} // namespace

SetFileIo setFileIo()
{
    const Zp5d::Registry& registry = Zp5d::registry();
    return SetFileIo{registry.current<SetFileReadXmlKind>(), registry.current<SetFileWriteXmlKind>(),
                     registry.current<SetFileReadLegacyKind>()};
}

SetFileIo setSetFileIo(const SetFileIo& replacement)
{
    SetFileIo previous = setFileIo();
    Zp5d::registry().provide<SetFileReadXmlKind>(replacement.readXml);
    Zp5d::registry().provide<SetFileWriteXmlKind>(replacement.writeXml);
    Zp5d::registry().provide<SetFileReadLegacyKind>(replacement.readLegacy);
    return previous;
}

std::vector<Zp5d::RegistrySlot> setFileSlots()
{
    return {Zp5d::slotOf<SetFileReadXmlKind>(), Zp5d::slotOf<SetFileWriteXmlKind>(),
            Zp5d::slotOf<SetFileReadLegacyKind>()};
}

bool isXmlSetFileName(const QString& fileName)
{
    return QFileInfo(fileName).suffix().toLower() == QLatin1String(kXmlSuffix);
}

QKor::Error::Status View::loadSetFile(const QString& fileName)
{
    Zp5d::Journal::CJournal* j = journal();
    QKor::Error::Status status = Zp5d::Errors::success();
    const bool xml = isXmlSetFileName(fileName);
    {
        // Whatever a failed load changed is undone when the scope ends,
        // before the picture and the menus are brought up to date.
        Zp5d::Journal::CTransactionScope scope(j);
        SetFileContext context = makeContext(*this);
        if (xml) {
            const auto read = setFileIo().readXml;
            status = read ? read(context, fileName, *this) : notAvailable(fileName);
        } else {
            const auto read = setFileIo().readLegacy;
            status = read ? read(*this, fileName) : notAvailable(fileName);
        }
        if (!status.isError() && j && j->isRecording())
            j->commitTransaction(QCoreApplication::translate("Undo", "Load Set File"));
    }
    // The XML reader refreshes what it read; a failed read of either shows the view as it is again.
    if (!xml || status.isError())
        refresh();
    if (viewShell().updateActions)
        viewShell().updateActions();
    return status;
}

void View::saveSetFile(const QString& fileName)
{
    SetFileContext context = makeContext(*this);
    const auto write = setFileIo().writeXml;
    const QKor::Error::Status status =
        write ? write(context, fileName, *this)
                      : Zp5d::Errors::customError(
                            QCoreApplication::translate("Zephrane", "Save Set File"),
                            QCoreApplication::translate("Zephrane", "2D set files are not available"));
    if (status.isError())
        Zp5d::reportError(status);
}

void View::fileInfoPages(std::vector<QWidget*>& pages)
{
    appendFileInfoPages(plot(), pages);
}

} // namespace Zp2d
