#include <zp3d/geometry/gdb_services.h>

#include <framework/errors/errors.h>
#include <framework/worker/guithread.h>
#include <framework/errors/savefailure.h>
#include <framework/settings/general.h>
#include <framework/settings/materials.h>
#include <framework/errors/reporter.h>
#include <framework/settings/viewprefs.h>

#include <structuredb/kdb_structure.h>

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <string>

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

std::vector<QColor> materialColours(const std::vector<QString>& names)
{
    // A new name adds a material to the preferences, which the GUI thread reads.
    return Zp5d::callOnGuiThread([&names] {
        Zp5d::Settings::CMaterials& materials = Zp5d::Settings::CMaterials::instance();
        std::vector<QColor> colours;
        colours.reserve(names.size());
        for (const QString& name : names)
            colours.push_back(materials.findOrAddMaterial(name).color().value());
        return colours;
    });
}

void reportToProgram(const QKor::Error::Status& status)
{
    Zp5d::reportError(status);
}

GeometryErrorSink setGeometryErrorSink(GeometryErrorSink sink)
{
    const GeometryErrorSink previous = Zp5d::registry().current<GeometryErrorSinkKind>();
    Zp5d::registry().provide<GeometryErrorSinkKind>(sink);
    return previous;
}

void reportGeometryError(const QKor::Error::Status& status)
{
    // A build off the GUI thread reports there: message boxes and sinks are the GUI's.
    Zp5d::callOnGuiThread([&status] {
        const GeometryErrorSink* sink = Zp5d::registry().find<GeometryErrorSinkKind>();
        (sink ? *sink : reportToProgram)(status);
    });
}

QKor::Error::Status writeStructureFileReplacing(KDBStructure& structure, const QString& path)
{
    // A link is followed: the file it names is replaced, not the link.
    const QFileInfo given(path);
    const QFileInfo target(given.isSymLink() ? given.symLinkTarget() : given.absoluteFilePath());
    // A file the user protected stays as it is, even in a writable folder
    // and even for a user whom permissions do not bind.
    if (target.exists() && (!target.isFile() || !target.isWritable() || !(target.permissions() & QFile::WriteOwner)))
        return Zp5d::cannotWriteFileBecause(path, QString::fromLocal8Bit(std::strerror(target.isFile() ? EACCES : EISDIR)));
    // The structure writer replaces the file through a temporary beside it.
    std::string cause;
    if (!structure.writeFile(QFile::encodeName(target.absoluteFilePath()).constData(), &cause))
        return Zp5d::cannotWriteFileBecause(path, QString::fromLocal8Bit(cause.c_str()));
    return Zp5d::Errors::success();
}

} // namespace Zp3d
