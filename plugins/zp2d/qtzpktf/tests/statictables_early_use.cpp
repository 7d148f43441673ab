// Reads the tables from this translation unit's static initialiser, before
// main and in an order the linker chooses: a table that depended on another
// file's initialiser having run would come out empty or broken here.

#include <zp2d/qtzpktf/tests/statictables_early_use.h>

#include <zp2d/qtzpktf/ktferror.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <zp2d/qtzpktf/statictables.h>

namespace {

EarlyReadings readTables()
{
    EarlyReadings r;
    r.packageCount = PackageInfo::count();
    PackageInfo p;
    p.id = 96;
    p.resolve(ById);
    r.package96 = p.name;
    r.package96Flag = p.axisFlag;
    RegionParamInfo rp;
    rp.id = 43;
    rp.resolve();
    r.regionParam43 = rp.name;
    r.regionParamCount = RegionParamInfo::count();
    r.angle23 = angleLabels()[23];
    r.frameTopZ = frameTop()[0].z;
    r.cutlineSize = cutlinePolygon().size();
    r.defaultMaterialClass = MaterialInfo::at(-1).materialClass;
    ElectricalInfo::add(4000001, QStringLiteral("Early Entry"), QStringLiteral("s"));
    ElectricalInfo e;
    e.name = QStringLiteral("EARLY ENTRY");
    e.resolve(ByName);
    r.earlyElectricalId = e.id;
    r.errorText = ktf_errortext(3, QStringLiteral("early"), 0);
    return r;
}

const EarlyReadings earlyReadings = readTables();

} // namespace

const EarlyReadings& readingsBeforeMain()
{
    return earlyReadings;
}
