// Quantities and titles of a structure's coordinate axes.

#include <structuredb/kdb_tableiddb.h>

namespace {

const int32_t defaultAxisIds[3] = {69, 307, 306}; // Position X, Y, Z
// Arguments to value(), one per axis; a nonzero result there replaces the default quantity id.
const int32_t axisParameters[3] = {96, 97, 98};

} // namespace

// Gives 0 for an axis the table lacks: with a dimension of 2, axes 0 and 1 get an id and axis 2
// gets 0.
int32_t KDBTableIdDB::axisQuantity(int32_t axis)
{
    if (axis < 0 || axis > 2)
        return 0;
    const int32_t d = dimension();
    int32_t axes = 3;
    // A dimension of 0 means no axes without points but three with points; values outside 0 to 3
    // keep three as well.
    if (d >= 1 && d <= 3)
        axes = d;
    else if (d == 0)
        axes = pointCount() == 0 ? 0 : 3;
    if (axis >= axes)
        return 0;
    const int32_t q = static_cast<int32_t>(value(axisParameters[axis]));
    return q != 0 ? q : defaultAxisIds[axis];
}

DW_String KDBTableIdDB::axisTitle(int32_t axis)
{
    static const DW_String microns = DW_String::fromLiteral("Microns");
    const int32_t q = axisQuantity(axis);
    // Microns stands in only for a default quantity whose variable is missing or has neither name
    // nor units. Other axes fall through to "name (units)", or to whichever of the two is present.
    if (axis >= 0 && axis <= 2 && q == defaultAxisIds[axis]) {
        const KDBTableVariable* v = variable(q);
        if (!v || (v->name().isEmptyHandle() && v->units().isEmptyHandle()))
            return microns;
    }
    if (q != 0) {
        const DW_String n = quantityName(q);
        const DW_String u = quantityUnits(q);
        if (n.length()) {
            if (!u.length())
                return n;
            DW_String title = n;
            title.appendCString(" (");
            title.appendString(u);
            title.appendCString(")");
            return title;
        }
        if (u.length())
            return u;
    }
    return DW_String();
}

bool KDBTableIdDB::axisFlag(int32_t axis)
{
    const int32_t q = axisQuantity(axis);
    if (q == 0)
        return true;
    const KDBTableVariable* v = variable(q);
    return !v || v->axisFlag();
}

KDBTableVariable* KDBTableIdDB::defineNamedVariable(int32_t id, const DW_String& name)
{
    KDBTableVariable description(id);
    description.setAttribute(KDBAttrDefinedName, KorFileItem(name));
    return addVariable(description);
}
