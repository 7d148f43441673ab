#include "gdb_services.h"

#include <general.h>
#include <materials.h>
#include <reporter.h>
#include <viewprefs.h>

#include <kdb_structure.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

namespace Zp3d {

namespace {

// Factory values of the three preferences, for code that runs before the
// preference sections are made (developer drivers, tests).
constexpr bool kDefaultShowGas = false;
constexpr bool kDefaultShowAir = false;
constexpr int kDefaultNetDopingOption = 1;
constexpr double kDefaultLogZero = 0.0;

constexpr int32_t kVacuumCode = 0;
constexpr int32_t kGasCode = 68;
constexpr int32_t kAirCode = 79;

// Permissions of a new file: read and write for its owner, read for the others.
const QFile::Permissions kNewFilePermissions =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther;

GeometryErrorSink g_errorSink = nullptr;
StructureFileWriter g_writer = nullptr;

} // namespace

bool preferenceShowGas()
{
    Zp5d::Settings::CProperties* p = Zp5d::Settings::CProperties::instance();
    return p ? p->showGas().value() : kDefaultShowGas;
}

bool preferenceShowAir()
{
    Zp5d::Settings::CProperties* p = Zp5d::Settings::CProperties::instance();
    return p ? p->showAir().value() : kDefaultShowAir;
}

int preferenceNetDopingOption()
{
    auto& item = Zp5d::Settings::CGeneral::instance().netDopingOption();
    // An item without a key was never initialised: its value is not the preference.
    return item.key().isEmpty() ? kDefaultNetDopingOption : item.value();
}

double preferenceLogZero()
{
    auto& item = Zp5d::Settings::CGeneral::instance().logZero();
    return item.key().isEmpty() ? kDefaultLogZero : item.value();
}

bool materialCounts(int32_t materialCode)
{
    if (materialCode == kVacuumCode || materialCode == kGasCode)
        return preferenceShowGas();
    if (materialCode == kAirCode)
        return preferenceShowAir();
    return true;
}

QColor materialColour(const QString& name)
{
    return Zp5d::Settings::CMaterials::instance().findOrAddMaterial(name).color().value();
}

GeometryErrorSink setGeometryErrorSink(GeometryErrorSink sink)
{
    GeometryErrorSink previous = g_errorSink;
    g_errorSink = sink;
    return previous;
}

void reportGeometryError(const QKor::Error::Status& status)
{
    if (g_errorSink)
        g_errorSink(status);
    else
        Zp5d::reportError(status);
}

StructureFileWriter setStructureFileWriter(StructureFileWriter writer)
{
    StructureFileWriter previous = g_writer;
    g_writer = writer;
    return previous;
}

bool writeStructureFile(KDBStructure& structure, const char* path)
{
    return g_writer ? g_writer(structure, path) : structure.writeFile(path);
}

bool writeStructureFileReplacing(KDBStructure& structure, const QString& path)
{
    // A link is followed: the file it names is replaced, not the link.
    const QFileInfo given(path);
    const QFileInfo target(given.isSymLink() ? given.symLinkTarget() : given.absoluteFilePath());
    // A file the user protected stays as it is, even in a writable folder
    // and even for a user whom permissions do not bind.
    if (target.exists() && (!target.isFile() || !target.isWritable() || !(target.permissions() & QFile::WriteOwner)))
        return false;
    QTemporaryFile temporary(target.absolutePath() + QLatin1String("/.") + target.fileName() + QLatin1String(".XXXXXX"));
    if (!temporary.open())
        return false;
    temporary.close();
    const QByteArray temporaryName = QFile::encodeName(temporary.fileName());
    if (!writeStructureFile(structure, temporaryName.constData()))
        return false;
    QFile::setPermissions(temporary.fileName(), target.exists() ? target.permissions() : kNewFilePermissions);
    if (std::rename(temporaryName.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        return false;
    temporary.setAutoRemove(false);
    return true;
}

} // namespace Zp3d
